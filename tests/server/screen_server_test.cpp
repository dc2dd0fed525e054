/*
 * Runs the screen server on loopback and talks to it as a browser would. The usual path is that
 * pair_device yields a code, a POST to /pair trades it for a cookie, and the cookie opens a screen
 * that sends commands and hears events. Calls made straight on the command table play the
 * desktop's part. Answers and events arrive on the same connection, so a test that reads messages
 * itself has to skip the events it does not want.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "screen_server_fixture.h"

namespace quilmora::screen_test {
namespace {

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
    // Keeps the name and value before the first semicolon; a browser does not send attributes such
    // as HttpOnly back.
    const std::string cookie = paired.set_cookie.substr(0, paired.set_cookie.find(';'));
    EXPECT_EQ(core.pair(code).status, 403);  // the same address a second time
    EXPECT_EQ(
        testing::http_request(core.port, "GET", "/session", page_headers(core.port, cookie)).body,
        R"({"paired":true,"role":"second"})");

    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->call({{"id", 1}, {"cmd", "echo"}, {"args", {{"x", 1}}}}),
              (json{{"id", 1}, {"ok", true}, {"value", {{"x", 1}}}}));
    // Unlike echo, this command is registered for the background, so both ways of running a
    // command are covered.
    EXPECT_EQ(screen->call({{"id", 2}, {"cmd", "echo_later"}, {"args", {{"y", 2}}}})["value"],
              (json{{"y", 2}}));
    const auto unknown = screen->call({{"id", 3}, {"cmd", "format_disk"}});
    EXPECT_EQ(unknown["ok"], false);
    EXPECT_EQ(core.table.call("paired_devices", json::object()).value()[0]["name"], "Phone");
}

// The pairing offers the core tells the desktop of, as "link shortCode".
struct PairingOffersHeard final : EventSink {
    // Guards offers, since an event may be published on another thread than the one that reads the
    // list.
    std::mutex mutex;
    std::vector<std::string> offers;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        // Other events are left before their payload is read: they need not have these fields, and
        // operator[] on a const json object requires the key to exist.
        if (event != kPairingChangedEvent) return;
        const std::lock_guard lock(mutex);
        offers.push_back(payload["link"].dump() + " " + payload["shortCode"].dump());
    }
    // Returns a copy, so the comparison runs without the lock.
    std::vector<std::string> heard() {
        const std::lock_guard lock(mutex);
        return offers;
    }
};

TEST(ScreenServer, TheSixDigitsPairOverHttpAndTheDesktopHearsWhenACodeIsSpentOrRetired) {
    ServedCore core;
    const auto heard = std::make_shared<PairingOffersHeard>();
    core.events->add(heard);
    const auto offer = core.table.call("pair_device", json::object()).value();
    const auto short_code = offer["shortCode"].get<std::string>();
    EXPECT_EQ(offer["shortCodeExpiresIn"], 120);
    // Picks a guess that is certain to be wrong: 000000, or 111111 if the real digits are 000000.
    const std::string wrong = short_code == "000000" ? "111111" : "000000";
    // Starting at 1 makes one guess fewer than the limit, so nothing is heard yet. The next guess
    // retires the digits, heard as "true false": the link works, the short code does not.
    for (int attempt = 1; attempt < kShortCodeWrongTries; ++attempt) {
        EXPECT_EQ(core.pair(wrong).status, 403);
    }
    EXPECT_EQ(heard->heard(), std::vector<std::string>{});
    EXPECT_EQ(core.pair(wrong).status, 403);
    EXPECT_EQ(heard->heard(), std::vector<std::string>{"true false"});
    EXPECT_EQ(core.pair(short_code).status, 403);

    const auto next = core.table.call("pair_device", json::object()).value();
    EXPECT_EQ(core.pair(next["shortCode"].get<std::string>()).status, 200);
    // A successful pairing spends both codes, hence "false false". Asking for the new offer added
    // no entry of its own.
    EXPECT_EQ(heard->heard(), (std::vector<std::string>{"true false", "false false"}));
}

TEST(ScreenServer, TheCoresOwnWindowAddressPairsTheMainScreenWhichAloneRunsTheWindowsCommands) {
    ServedCore core;
    // The fixture gives this name a role but no handler, so the test adds one.
    core.table.add("window_only", [](const json&) { return CommandReply::success(); });
    const auto address = core.screen->window_address();
    ASSERT_TRUE(address);
    // The marker "#window=" is 8 characters long, and the code is what follows it.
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
    // Two browsers have paired, yet only the second screen is listed.
    EXPECT_EQ(core.table.call("paired_devices", json::object()).value().size(), 1u);

    auto main = core.open(main_cookie);
    auto second = core.open(second_cookie);
    ASSERT_TRUE(main && second);
    // These commands exist, so it is the role that gets them refused; the error text tells this
    // from an ordinary failure.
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
    // The cookie is valid in this and the next two attempts, so each 403 is about where the page
    // came from and not about who asks.
    auto foreign = page_headers(core.port, cookie);
    foreign["Origin"] = "http://attacker.example";
    EXPECT_EQ(core.refusal(foreign), 403);
    // Host and Origin agree with each other here, so comparing the two would not catch it. The
    // host name itself is refused, being neither an address literal nor localhost.
    auto rebound = page_headers(core.port, cookie);
    rebound["Host"] = "attacker.example:" + std::to_string(core.port);
    rebound["Origin"] = "http://" + rebound["Host"];
    EXPECT_EQ(core.refusal(rebound), 403);
    auto no_origin = page_headers(core.port, cookie);
    no_origin.erase("Origin");
    EXPECT_EQ(core.refusal(no_origin), 403);
    auto pair_elsewhere = page_headers(core.port);
    pair_elsewhere["Origin"] = "http://attacker.example";
    // The code is fresh and valid, which leaves the foreign origin as the reason for the 403.
    EXPECT_EQ(testing::http_request(core.port, "POST", "/pair", pair_elsewhere,
                                    json{{"code", core.pairing_code()}}.dump())
                  .status,
              403);

    auto screen = core.open(cookie);
    ASSERT_TRUE(screen);
    const auto id = core.table.call("paired_devices", json::object()).value()[0]["id"];
    ASSERT_TRUE(core.table.call("revoke_device", {{"id", id}}).ok());
    // Reads whatever was sent before the close until nothing more comes; then the close code is
    // checked. 1008 is the WebSocket code for a policy violation.
    while (screen->next()) {
    }
    EXPECT_TRUE(screen->closed());
    EXPECT_EQ(screen->close_code(), 1008);
    // The revoked cookie now counts as unpaired and gets 401, not the 403 of a foreign page.
    EXPECT_EQ(core.refusal(page_headers(core.port, cookie)), 401);
}

TEST(ScreenServer, EveryScreenHearsEveryEventAndAJoiningOneTheLatestLinkStatus) {
    ServedCore core;
    // Published before a screen is open, yet it is the first message each of them reads, so the
    // latest status is kept for those who join.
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
        // Passes over devices-changed events that come first. If the connection ends, the result
        // is empty and the assertion below stops the test before it is dereferenced.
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
    // Broken JSON, an array, a call without a command and a command that is no string each get an
    // answer with ok false. The connection survives them, as the echo afterwards shows.
    for (const char* text : {"{", "[]", R"({"id":4})", R"({"cmd":7})"}) {
        screen->send(text);
        auto answer = screen->next();
        while (answer && answer->contains("event")) answer = screen->next();
        ASSERT_TRUE(answer) << text;
        EXPECT_EQ((*answer)["ok"], false) << text;
    }
    EXPECT_EQ(screen->call({{"id", 5}, {"cmd", "echo"}})["ok"], true);

    // One byte over the limit ends the connection with 1009, the WebSocket code for a message that
    // is too big.
    screen->send(std::string(kMaxFrameBytes + 1, ' '));
    while (screen->next()) {
    }
    EXPECT_EQ(screen->close_code(), 1009);

    auto binary = core.open(cookie);
    ASSERT_TRUE(binary);
    // The flag sends the frame as binary. Its text would be valid JSON, so the frame type is what
    // brings 1003, unsupported data.
    binary->send("{}", true);
    while (binary->next()) {
    }
    EXPECT_EQ(binary->close_code(), 1003);
}

}  // namespace
}  // namespace quilmora::screen_test
