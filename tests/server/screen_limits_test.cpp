// The server under load and abuse: its limits, slow and flooding peers, what a second screen
// may do, and turning it off and on.

#include <gtest/gtest.h>

#include "screen_server_fixture.h"

namespace quilmora::screen_test {
namespace {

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
}  // namespace quilmora::screen_test
