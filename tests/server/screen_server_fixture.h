#pragma once

// A core with its screen server on loopback, its documents in memory, for the server tests.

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

namespace quilmora::screen_test {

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

}  // namespace quilmora::screen_test
