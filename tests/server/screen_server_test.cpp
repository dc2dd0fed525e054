#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/write.hpp>
#include <map>
#include <thread>
#include <vector>

#include "assets/embedded_assets.h"
#include "bridge/facility_commands.h"
#include "bridge/storage_commands.h"
#include "server/served_screens.h"
#include "server_client.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"

namespace quilmora {
namespace {

using nlohmann::json;
using testing::HttpAnswer;
using testing::page_headers;
using testing::ScreenClient;

// The stored documents in memory.
class MemoryFacilities final : public HostFacilities {
public:
    std::map<std::string, std::string> stored;

    void set_always_on_top(bool) override {}
    Status open_url(const std::string&) override { return succeeded(); }
    void log(LogLevel, const std::string&, const std::string&) override {}
    std::optional<std::string> read_stored(const std::string& key) override {
        const auto found = stored.find(key);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    }
    Status write_stored(const std::string& key, const std::string& text) override {
        stored[key] = text;
        return succeeded();
    }
    Result<std::filesystem::path> set_aside_stored(const std::string&,
                                                   const std::string&) override {
        return Result<std::filesystem::path>::success("/data/x.bad");
    }
    Status restart() override { return succeeded(); }
};

// A served core on loopback: a table with a quick and a blocking command that every role may
// call, beside the second screen's own, the real device book, and the built interface.
struct ServedCore {
    testing::TempFolder folder;
    testing::FakeClock clock;
    DeviceBook devices{folder.path() / "devices.json", clock, [] { return 1000; }};
    RoleTable roles = caller_roles()
                          .with("echo", kEveryRole)
                          .with("echo_later", kEveryRole)
                          .with("flood", kEveryRole)
                          .with("probe", kEveryRole)
                          .with("window_only", kPilotOnly);
    CommandTable table{roles};
    std::shared_ptr<EventFanOut> events = std::make_shared<EventFanOut>();
    std::shared_ptr<ServedScreens> screen;
    MemoryFacilities facilities;
    // Last, so they drain before the server goes.
    LongCalls long_calls;
    BackgroundQueue lookups;
    BackgroundQueue queue;
    std::uint16_t port = 0;

    explicit ServedCore(ServerDeadlines deadlines = {}) {
        table.add("echo", [](const json& args) { return CommandReply::success(args); });
        table.add(
            "echo_later", [](const json& args) { return CommandReply::success(args); },
            CommandThread::background);
        screen = std::make_shared<ServedScreens>(
            ServerParts{table, CallRunners{run_at_once, queue, lookups, long_calls}, events,
                        devices, embedded_assets(), clock, deadlines});
        add_second_screen_commands(table, screen);
        start();
    }

    void start() {
        const auto started = table.call("second_screen_start", {{"port", 0}});
        ASSERT_FALSE(started.ok());  // port 0 is not a port a pilot can choose
        auto url = screen->start("127.0.0.1", 0);
        ASSERT_TRUE(url.ok()) << url.error();
        port = screen->status()["port"].get<std::uint16_t>();
    }

    // The code of a fresh pairing address.
    std::string pairing_code() {
        const auto offer = table.call("pair_device", json::object());
        const auto url = offer.value()["url"].get<std::string>();
        return url.substr(url.find("#pair=") + 6);
    }

    HttpAnswer pair(const std::string& code) {
        return testing::http_request(port, "POST", "/pair", page_headers(port),
                                     json{{"code", code}, {"name", "Phone"}}.dump());
    }

    // The cookie of a newly paired browser.
    std::string paired_cookie() {
        const auto answer = pair(pairing_code());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.set_cookie.substr(0, answer.set_cookie.find(';'));
    }

    std::unique_ptr<ScreenClient> open(const std::string& cookie) {
        auto opened = ScreenClient::open(port, page_headers(port, cookie));
        if (auto* status = std::get_if<int>(&opened)) {
            ADD_FAILURE() << "the bridge was refused with " << *status;
            return nullptr;
        }
        return std::move(std::get<0>(opened));
    }

    int refusal(const testing::Headers& headers) {
        auto opened = ScreenClient::open(port, headers);
        return std::holds_alternative<int>(opened) ? std::get<int>(opened) : 101;
    }
};

TEST(ScreenServer, ServesTheInterfaceToAnyoneAndTheBridgeToAPairedBrowserOnly) {
    ServedCore core;
    const auto page = testing::http_request(core.port, "GET", "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<html"), std::string::npos);
    EXPECT_EQ(testing::http_request(core.port, "GET", "/session").body, R"({"paired":false})");
    EXPECT_EQ(core.refusal(page_headers(core.port)), 401);

    const auto code = core.pairing_code();
    const auto paired = core.pair(code);
    ASSERT_EQ(paired.status, 200) << paired.body;
    EXPECT_NE(paired.set_cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(paired.set_cookie.find("SameSite=Strict"), std::string::npos);
    const std::string cookie = paired.set_cookie.substr(0, paired.set_cookie.find(';'));
    EXPECT_EQ(core.pair(code).status, 403);  // the same address a second time
    EXPECT_EQ(
        testing::http_request(core.port, "GET", "/session", page_headers(core.port, cookie)).body,
        R"({"paired":true,"role":"second"})");

    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->call({{"id", 1}, {"cmd", "echo"}, {"args", {{"x", 1}}}}),
              (json{{"id", 1}, {"ok", true}, {"value", {{"x", 1}}}}));
    EXPECT_EQ(screen->call({{"id", 2}, {"cmd", "echo_later"}, {"args", {{"y", 2}}}})["value"],
              (json{{"y", 2}}));
    const auto unknown = screen->call({{"id", 3}, {"cmd", "format_disk"}});
    EXPECT_EQ(unknown["ok"], false);
    EXPECT_EQ(core.table.call("paired_devices", json::object()).value()[0]["name"], "Phone");
}

TEST(ScreenServer, TheCoresOwnWindowAddressPairsTheMainScreenWhichAloneRunsTheWindowsCommands) {
    ServedCore core;
    core.table.add("window_only", [](const json&) { return CommandReply::success(); });
    const auto address = core.screen->window_address();
    ASSERT_TRUE(address);
    const auto code = address->substr(address->find("#window=") + 8);
    // Not a code any command hands out, and not a phone's code either.
    EXPECT_EQ(
        core.table.call("pair_device", json::object()).value()["url"].get<std::string>().find(code),
        std::string::npos);
    const auto paired = core.pair(code);
    ASSERT_EQ(paired.status, 200) << paired.body;
    EXPECT_EQ(json::parse(paired.body)["device"]["role"], "main");
    const std::string main_cookie = paired.set_cookie.substr(0, paired.set_cookie.find(';'));
    const auto second_cookie = core.paired_cookie();
    EXPECT_EQ(
        testing::http_request(core.port, "GET", "/session", page_headers(core.port, main_cookie))
            .body,
        R"({"paired":true,"role":"main"})");
    EXPECT_EQ(core.table.call("paired_devices", json::object()).value().size(), 1u);

    auto main = core.open(main_cookie);
    auto second = core.open(second_cookie);
    ASSERT_TRUE(main && second);
    for (const char* command : {"window_only", "pair_device", "second_screen_stop"}) {
        const auto refused = second->call({{"id", 1}, {"cmd", command}});
        EXPECT_EQ(refused["ok"], false) << command;
        EXPECT_NE(refused["error"].get<std::string>().find("not for a second screen"),
                  std::string::npos);
    }
    EXPECT_EQ(second->call({{"id", 2}, {"cmd", "echo"}})["ok"], true);
    EXPECT_EQ(main->call({{"id", 3}, {"cmd", "window_only"}})["ok"], true);
    EXPECT_EQ(main->call({{"id", 4}, {"cmd", "pair_device"}})["ok"], true);
}

TEST(ScreenServer, RefusesForeignPagesAndRevokedDevicesAtOnce) {
    ServedCore core;
    const auto cookie = core.paired_cookie();
    auto foreign = page_headers(core.port, cookie);
    foreign["Origin"] = "http://attacker.example";
    EXPECT_EQ(core.refusal(foreign), 403);
    auto rebound = page_headers(core.port, cookie);
    rebound["Host"] = "attacker.example:" + std::to_string(core.port);
    rebound["Origin"] = "http://" + rebound["Host"];
    EXPECT_EQ(core.refusal(rebound), 403);
    auto no_origin = page_headers(core.port, cookie);
    no_origin.erase("Origin");
    EXPECT_EQ(core.refusal(no_origin), 403);
    auto pair_elsewhere = page_headers(core.port);
    pair_elsewhere["Origin"] = "http://attacker.example";
    EXPECT_EQ(testing::http_request(core.port, "POST", "/pair", pair_elsewhere,
                                    json{{"code", core.pairing_code()}}.dump())
                  .status,
              403);

    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    const auto id = core.table.call("paired_devices", json::object()).value()[0]["id"];
    ASSERT_TRUE(core.table.call("revoke_device", {{"id", id}}).ok());
    while (screen->next()) {
    }
    EXPECT_TRUE(screen->closed());
    EXPECT_EQ(screen->close_code(), 1008);
    EXPECT_EQ(core.refusal(page_headers(core.port, cookie)), 401);
}

TEST(ScreenServer, EveryScreenHearsEveryEventAndAJoiningOneTheLatestLinkStatus) {
    ServedCore core;
    core.events->publish("sim-status", {{"source", "mock"}, {"connected", true}});
    const auto cookie = core.paired_cookie();
    auto first = core.open(cookie);
    auto second = core.open(cookie);
    ASSERT_TRUE(first && second);
    for (auto* screen : {first.get(), second.get()}) {
        EXPECT_EQ((*screen->next())["event"], "sim-status");
    }
    core.events->publish("document-changed", {{"key", "fdc:checklist"}, {"text", "{}"}});
    for (auto* screen : {first.get(), second.get()}) {
        const auto devices_changed_or_document = [&] {
            auto message = screen->next();
            while (message && (*message)["event"] == "devices-changed") message = screen->next();
            return message;
        }();
        ASSERT_TRUE(devices_changed_or_document);
        EXPECT_EQ((*devices_changed_or_document)["event"], "document-changed");
    }
}

TEST(ScreenServer, AnswersWhatIsNoCallAndDropsWhatIsTooLargeOrNotText) {
    ServedCore core;
    const auto cookie = core.paired_cookie();
    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    for (const char* text : {"{", "[]", R"({"id":4})", R"({"cmd":7})"}) {
        screen->send(text);
        auto answer = screen->next();
        while (answer && answer->contains("event")) answer = screen->next();
        ASSERT_TRUE(answer) << text;
        EXPECT_EQ((*answer)["ok"], false) << text;
    }
    EXPECT_EQ(screen->call({{"id", 5}, {"cmd", "echo"}})["ok"], true);

    screen->send(std::string(kMaxFrameBytes + 1, ' '));
    while (screen->next()) {
    }
    EXPECT_EQ(screen->close_code(), 1009);

    auto binary = core.open(cookie);
    ASSERT_TRUE(binary);
    binary->send("{}", true);
    while (binary->next()) {
    }
    EXPECT_EQ(binary->close_code(), 1003);
}

TEST(ScreenServer, RefusesScreensBeyondItsLimitsAndKeepsServingTheOthers) {
    ServedCore core;
    const auto per_device = static_cast<int>(kMaxScreensPerDevice);
    const int devices = static_cast<int>(kMaxScreens) / per_device;
    std::vector<std::unique_ptr<ScreenClient>> open;
    std::string first_cookie;
    for (int device = 0; device < devices; ++device) {
        const auto cookie = core.paired_cookie();
        if (device == 0) first_cookie = cookie;
        for (int screen = 0; screen < per_device; ++screen) open.push_back(core.open(cookie));
        // One device cannot take every screen's place.
        EXPECT_EQ(core.refusal(page_headers(core.port, cookie)), 503);
    }
    EXPECT_EQ(open.size(), kMaxScreens);
    EXPECT_EQ(core.refusal(page_headers(core.port, core.paired_cookie())), 503);
    ASSERT_TRUE(open.front());
    EXPECT_EQ(open.front()->call({{"id", 1}, {"cmd", "echo"}})["ok"], true);
    EXPECT_EQ(testing::http_request(core.port, "GET", "/").status, 200);
    // A place given up is free again for the same device.
    open.front().reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while ((status = core.refusal(page_headers(core.port, first_cookie))) != 101 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 101);
}

TEST(ScreenServer, APeerThatTricklesOrHoldsConnectionsKeepsNobodyElseOut) {
    ServedCore core(ServerDeadlines{std::chrono::seconds(1)});
    boost::asio::io_context io;
    constexpr auto kAttacker = "127.0.0.5";
    // More connections than one address is given, each having sent half a request line.
    std::vector<boost::asio::ip::tcp::socket> held;
    for (std::size_t i = 0; i < kMaxConnectionsPerAddress + 8; ++i) {
        held.emplace_back(io);
        testing::connect_from(held.back(), core.port, kAttacker);
        boost::asio::write(held.back(), boost::asio::buffer(std::string("GET / HT")));
    }
    EXPECT_EQ(testing::http_request(core.port, "GET", "/", {}, {}, "127.0.0.6").status, 200);
    EXPECT_EQ(testing::http_request(core.port, "GET", "/", {}, {}, kAttacker).status, 0);
    // Past the deadline for its headers, each trickling connection has been closed.
    for (auto& socket : held) {
        char byte = 0;
        boost::system::error_code closed;
        socket.read_some(boost::asio::buffer(&byte, 1), closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(testing::http_request(core.port, "GET", "/", {}, {}, kAttacker).status, 200);
}

TEST(ScreenServer, AScreenThatFloodsCallsWaitsForItsOwnAnswersWhileAnotherIsAnswered) {
    ServedCore core;
    std::atomic<int> flood_runs = 0;
    std::atomic<int> flood_runs_before_probe = -1;
    core.table.add(
        "flood",
        [&](const json&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++flood_runs;
            return CommandReply::success();
        },
        CommandThread::background);
    core.table.add(
        "probe",
        [&](const json&) {
            flood_runs_before_probe = flood_runs.load();
            return CommandReply::success();
        },
        CommandThread::background);
    auto flooding = core.open(core.paired_cookie());
    auto other = core.open(core.paired_cookie());
    ASSERT_TRUE(flooding && other);
    constexpr int kFlood = 2000;
    for (int id = 0; id < kFlood; ++id) {
        flooding->send(json{{"id", id}, {"cmd", "flood"}}.dump());
    }
    const int flood_runs_when_sent = flood_runs;
    EXPECT_EQ(other->call({{"id", 1}, {"cmd", "probe"}})["ok"], true);
    // Only the few calls of the flooding screen that were read before the probe ran first, not
    // the thousands it had sent: the rest wait in its own socket. (A busy machine may run a few
    // hundred meanwhile, while the probe is on its way.)
    EXPECT_LT(flood_runs_before_probe - flood_runs_when_sent, kFlood / 4);
    // And none of its calls is lost: each is answered as it reads its answers.
    int answered = 0;
    while (answered < kFlood && flooding->next()) ++answered;
    EXPECT_EQ(answered, kFlood);
}

TEST(ScreenServer, ASecondScreenOnlyTicksTheFlightAndHearsNothingOfTheDevices) {
    ServedCore core;
    add_storage_commands(core.table, core.facilities, core.events);
    auto second = core.open(core.paired_cookie());
    ASSERT_TRUE(second);
    const auto write = [&](json args) {
        return second->call({{"id", 1}, {"cmd", "storage_write"}, {"args", std::move(args)}});
    };
    EXPECT_EQ(write({{"key", "fdc:settings"}, {"text", "{}"}})["ok"], false);
    EXPECT_EQ(write({{"key", "fdc:checklist"}, {"text", "{}"}})["ok"], false);
    EXPECT_EQ(write({{"key", "fdc:checklist"},
                     {"text", R"({"manualChecks":{"a":1}})"},
                     {"base", "{}"}})["ok"],
              true);
    for (const char* command : {"set_sim_source", "storage_set_aside", "paired_devices"}) {
        EXPECT_EQ(second->call({{"id", 2}, {"cmd", command}})["ok"], false) << command;
    }
    // A pairing is told to the desktop, never to the phones.
    core.paired_cookie();
    core.events->publish("sim-status", {{"source", "mock"}});
    while (auto message = second->next()) {
        EXPECT_NE((*message)["event"], "devices-changed");
        if ((*message)["event"] == "sim-status" &&
            (*message)["payload"] == json{{"source", "mock"}})
            break;
    }
}

TEST(ScreenServer, DropsAScreenThatDoesNotReadWhileTheOthersKeepUp) {
    ServedCore core;
    const auto cookie = core.paired_cookie();
    auto stalled = core.open(cookie);
    auto reading = core.open(cookie);
    ASSERT_TRUE(stalled && reading);
    const std::string block(64 * 1024, 'x');
    constexpr int kEvents = 400;  // 25 MB: more than the stalled screen's socket and its queue
    std::atomic<int> heard = 0;
    std::thread reader([&] {
        while (heard < kEvents) {
            auto message = reading->next();
            if (!message) return;
            if ((*message)["event"] == "aircraft-state") ++heard;
        }
    });
    for (int sent = 1; sent <= kEvents; ++sent) {
        core.events->publish("aircraft-state", {{"padding", block}});
        // Paced by the reading screen, so only the stalled one falls behind.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (heard < sent && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
    reader.join();
    EXPECT_EQ(heard, kEvents);
    int stalled_heard = 0;
    while (stalled->next()) ++stalled_heard;
    EXPECT_LT(stalled_heard, kEvents);
}

TEST(ScreenServer, StopsAndStartsAgainAsTheSecondScreenIsTurnedOffAndOn) {
    ServedCore core;
    const auto cookie = core.paired_cookie();
    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(core.table.call("second_screen_stop", json::object()).ok());
    EXPECT_EQ(core.screen->status()["serving"], false);
    EXPECT_FALSE(core.table.call("pair_device", json::object()).ok());
    while (screen->next()) {
    }
    EXPECT_TRUE(screen->closed());
    core.start();
    auto again = core.open(cookie);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->call({{"id", 1}, {"cmd", "echo"}})["ok"], true);
}

}  // namespace
}  // namespace quilmora
