/*
 * Runs the built program as a child process with `--headless` and compares the JSON lines it
 * prints with what a fake X-Plane on loopback sends it. Commands go in on the child's stdin,
 * datagrams go between the child and the fake, and the events come back as output lines. The fake
 * works only while `service()` is being called, so any wait for the child has to keep calling it,
 * through `next_line()`, `serve_until()` or a loop of the test's own. Lines are consumed as they
 * are read, so the order of the reads in a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "loopback_peer.h"
#include "sim/xplane/rref_codec.h"
#include "sim/xplane/xplane_provider.h"
#include "support/child_process.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Plays X-Plane on its real port: keeps track of who subscribed to what and streams the
// current reply to every subscribed port whenever it is serviced.
class FakeXPlane {
public:
    explicit FakeXPlane(testing::LoopbackPeer peer) : peer_(std::move(peer)) {}

    // Requests are drained before anything is sent, so a port that cancelled since the last call
    // gets no further reply. Each call sends the current reply at most once to each port.
    void service() {
        for (const auto& d : peer_.received()) {
            const auto request = testing::parse_request(d);
            auto& rows = subscriptions_[request.from_port];
            // A positive frequency subscribes the row, and zero cancels it.
            if (request.frequency > 0) {
                rows.insert(request.index);
            } else {
                rows.erase(request.index);
            }
            // Dropping the empty set keeps `subscribed_ports()` a count of ports with at least one
            // live row. It also removes the entry that the lookup above creates when a
            // cancellation comes from an unknown port. `rows` dangles after this, so it must stay
            // the last use.
            if (rows.empty()) subscriptions_.erase(request.from_port);
            ++requests_seen_;
        }
        if (!streaming) return;
        // A port is served only while it holds the whole table, so one whose requests or
        // cancellations have only partly arrived gets nothing.
        for (const auto& [port, rows] : subscriptions_) {
            if (subscribes_the_table(rows)) peer_.send_to(port, reply);
        }
    }

    std::size_t subscribed_ports() const { return subscriptions_.size(); }
    // Whether some port has asked for row `index` and not cancelled it.
    bool subscribed(std::int32_t index) const {
        return std::any_of(subscriptions_.begin(), subscriptions_.end(),
                           [index](const auto& port) { return port.second.contains(index); });
    }
    int requests_seen() const { return requests_seen_; }

    std::vector<std::uint8_t> reply;
    bool streaming = false;

private:
    // The set is ordered and free of duplicates, so the distance to the first index past the table
    // counts the table rows held. With 17 rows, indices 0 to 16 give 17, a port lacking row 5
    // gives 16, and watched or identity rows further on do not count.
    static bool subscribes_the_table(const std::set<std::int32_t>& rows) {
        return std::distance(rows.begin(), rows.lower_bound(kRrefDatarefCount)) ==
               kRrefDatarefCount;
    }

    testing::LoopbackPeer peer_;
    std::map<std::uint16_t, std::set<std::int32_t>> subscriptions_;
    int requests_seen_ = 0;
};

class XPlaneHeadless : public ::testing::Test {
protected:
    // The child gets no address here, so the fake must hold X-Plane's usual port, and hold it
    // before the child starts. If the port is taken, the skip returns at once, no child is started
    // and the test body does not run.
    void SetUp() override {
        auto peer = testing::LoopbackPeer::bind(kXPlanePort);
        if (!peer) GTEST_SKIP() << "127.0.0.1:" << kXPlanePort << " is busy";
        xplane.emplace(std::move(*peer));
        const char* binary = std::getenv("QUILMORA_BINARY");
        child.emplace(std::vector<std::string>{binary ? binary : "build/quilmora", "--headless"});
    }

    // The next output line, serving the fake X-Plane while waiting for it. The connection's
    // explanations, whose timing follows real time, are kept apart in `connections`.
    json next_line(std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            xplane->service();
            // The short read alternates with `service()`. One long blocking read would leave the
            // child's requests unanswered, and the line waited for might then never come.
            const auto line = child->read_line(50ms);
            if (!line) continue;
            // Text that is not JSON gives a discarded value instead of an exception.
            json message = json::parse(*line, nullptr, false);
            if (message.is_object() && message.value("event", "") == "sim-connection") {
                connections.push_back(message["payload"]);
                continue;
            }
            return message;
        }
        // On a timeout the caller gets JSON null, which equals none of the expected messages, so
        // the comparison in the test fails.
        return nullptr;
    }

    // Serves the fake X-Plane until `done` holds or the time is up.
    template <typename Done>
    bool serve_until(Done done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            xplane->service();
            // Lines read here go to `unexpected` and are lost to `next_line()`, connection
            // explanations included. A test that wants to check a line must read it before calling
            // this.
            if (const auto line = child->read_line(50ms)) unexpected.push_back(*line);
        }
        // `done` is asked once more, so a condition met in the last round still counts after the
        // deadline.
        return done();
    }

    // Each inner pair starts with a string, so nlohmann builds objects from these lists, not
    // arrays. Comparison ignores the order of the keys.
    static json status(const char* source, bool connected) {
        return {{"event", "sim-status"},
                {"payload", {{"source", source}, {"connected", connected}}}};
    }
    static json state(const char* payload) {
        return {{"event", "aircraft-state"}, {"payload", json::parse(payload)}};
    }
    void select(int id, const char* source) {
        child->write_line(
            json{{"id", id}, {"command", "set_sim_source"}, {"args", {{"source", source}}}}.dump());
    }

    // Declared before `child` and so destroyed after it: the fake's socket outlives the child
    // process object.
    std::optional<FakeXPlane> xplane;
    std::optional<testing::ChildProcess> child;
    std::vector<std::string> unexpected;
    std::vector<json> connections;
};

TEST_F(XPlaneHeadless, PrintsTheStatusesAndStatesTheSimulatorSends) {
    // The mock source runs first: its status pair and its empty state.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(next_line().is_null()) << "line " << i;

    select(1, "xplane");
    EXPECT_EQ(next_line(), json::parse(R"({"id":1,"ok":true,"value":null})"));
    EXPECT_EQ(next_line(), status("xplane", false));
    // Streaming is still off, so "not connected" is read before any reply can change it.
    ASSERT_TRUE(serve_until([&] { return xplane->subscribed_ports() == 1; }));

    // Rows 0, 1, 2 and 9 are the gear, flaps, parking brake and airspeed. The 0.5 on row 1 is
    // printed as 15.0.
    xplane->reply = testing::rref_reply({{0, 1.0f}, {1, 0.5f}, {2, 1.0f}, {9, 120.0f}});
    xplane->streaming = true;
    EXPECT_EQ(next_line(), status("xplane", true));
    EXPECT_EQ(next_line(), state(R"({"gear.down":true,"flaps.position":15.0,)"
                                 R"("parkingBrake":true,"speed.ias":120.0})"));
    EXPECT_EQ(connections.back(), json::parse(R"({"source":"xplane","state":"connected",)"
                                              R"("reason":"connected",)"
                                              R"("address":"127.0.0.1:49000"})"));

    // Only row 2 is sent, so the other three values in the expected state are those kept from the
    // earlier reply. That reply was streamed on every service, and the test relies on its repeats
    // printing no further state.
    xplane->reply = testing::rref_reply({{2, 0.0f}});
    EXPECT_EQ(next_line(), state(R"({"gear.down":true,"flaps.position":15.0,)"
                                 R"("parkingBrake":false,"speed.ias":120.0})"));

    // Freshness (not connected 3 s after the last datagram) is the provider's, tested on a
    // fake clock; here the program only has to carry it. Switching away leaves nothing streaming to
    // a closed port.
    select(2, "mock");
    EXPECT_EQ(next_line(), json::parse(R"({"id":2,"ok":true,"value":null})"));
    EXPECT_EQ(next_line(), status("mock", false));
    EXPECT_TRUE(serve_until([&] { return xplane->subscribed_ports() == 0; }));
    // A lower bound, because the identity rows are counted too and a new subscription would add
    // more.
    EXPECT_GE(xplane->requests_seen(), 2 * kRrefDatarefCount) << "subscribe, then cancel";

    child->close_stdin();
    EXPECT_EQ(child->wait(5s), 0);
}

// The page's watch reaches X-Plane: the dataref is asked for on an index after the table, and
// its value follows the standard ones in the state.
TEST_F(XPlaneHeadless, PrintsTheWatchedDatarefsValues) {
    // The watch is set before X-Plane is selected, so the subscription must carry the row from the
    // start. The `apu` variable has no X-Plane name and is absent from the expected state.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(next_line().is_null()) << "line " << i;
    child->write_line(
        R"({"id":1,"command":"watch_variables","args":{"variables":[)"
        R"({"key":"fuel.left","xplane":"sim/flightmodel/weight/m_fuel[0]","msfs":"FUEL|kg"},)"
        R"({"key":"apu","msfs":"L:APU"}]}})");
    EXPECT_EQ(next_line(), json::parse(R"({"id":1,"ok":true,"value":null})"));
    select(2, "xplane");
    EXPECT_EQ(next_line(), json::parse(R"({"id":2,"ok":true,"value":null})"));
    EXPECT_EQ(next_line(), status("xplane", false));
    // Waits for the first index after the table, 17 when the table holds rows 0 to 16.
    ASSERT_TRUE(serve_until([&] { return xplane->subscribed(kRrefDatarefCount); }));

    xplane->reply = testing::rref_reply({{kRrefDatarefCount, 250.0f}, {0, 1.0f}});
    xplane->streaming = true;
    EXPECT_EQ(next_line(), status("xplane", true));
    EXPECT_EQ(next_line(), state(R"({"gear.down":true,"fuel.left":250.0})"));

    // A set without it cancels it.
    child->write_line(R"({"id":3,"command":"watch_variables","args":{"variables":[]}})");
    // The answer to command 3 is swallowed by this wait. Only the watched row is cancelled; the
    // table stays subscribed, so the port still counts below.
    EXPECT_TRUE(serve_until([&] { return !xplane->subscribed(kRrefDatarefCount); }));
    EXPECT_EQ(xplane->subscribed_ports(), 1u);
    child->close_stdin();
    EXPECT_EQ(child->wait(5s), 0);
}

// A simulator on another machine, on a port of its own: the address comes from the command
// line, requests go there and its replies are taken.
TEST(XPlaneElsewhere, TheAddressOnTheCommandLineReachesTheSimulatorThere) {
    // Port 0 lets the system pick a free one, so this test does not depend on X-Plane's usual
    // port.
    auto peer = testing::LoopbackPeer::bind(0, "127.0.0.2");
    ASSERT_TRUE(peer) << "127.0.0.2 cannot be bound";
    const std::string address = "127.0.0.2:" + std::to_string(peer->port());
    FakeXPlane xplane(std::move(*peer));
    xplane.reply = testing::rref_reply({{2, 1.0f}});
    xplane.streaming = true;
    const char* binary = std::getenv("QUILMORA_BINARY");
    testing::ChildProcess child(std::vector<std::string>{
        binary ? binary : "build/quilmora", "--headless", "--xplane-address", address});
    child.write_line(R"({"id":1,"command":"set_sim_source","args":{"source":"xplane"}})");
    const json connected = {{"event", "sim-status"},
                            {"payload", {{"source", "xplane"}, {"connected", true}}}};
    const json state = {{"event", "aircraft-state"}, {"payload", {{"parkingBrake", true}}}};
    bool seen_connected = false;
    bool seen_state = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The mock source's lines and the command's answer also pass through here, so the loop looks
    // for the two messages in any order and ignores the rest.
    while (!(seen_connected && seen_state) && std::chrono::steady_clock::now() < deadline) {
        xplane.service();
        const auto line = child.read_line(50ms);
        if (!line) continue;
        const json message = json::parse(*line, nullptr, false);
        seen_connected = seen_connected || message == connected;
        seen_state = seen_state || message == state;
    }
    EXPECT_TRUE(seen_connected);
    EXPECT_TRUE(seen_state);
    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

// The aircraft's ICAO code and title on their rows, as X-Plane streams byte arrays.
std::vector<std::pair<std::int32_t, float>> identity_rows(std::string_view icao,
                                                          std::string_view title) {
    std::vector<std::pair<std::int32_t, float>> rows;
    const auto add = [&rows](std::int32_t first, std::string_view text) {
        // The loop runs one step past the text to add the ending zero: "B738" gives five rows with
        // 66, 55, 51, 56 and 0. The cast to unsigned char keeps bytes above 127 positive.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
            rows.emplace_back(first + static_cast<std::int32_t>(i), static_cast<float>(byte));
        }
    };
    add(kXPlaneIdentityFirstIndex, icao);
    // The title starts after the 40 rows reserved for the ICAO code, however short the code is.
    add(kXPlaneIdentityFirstIndex + 40, title);
    return rows;
}

TEST_F(XPlaneHeadless, PrintsTheAircraftIdentityAndItsNullsOnASourceChange) {
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(next_line().is_null()) << "line " << i;

    select(1, "xplane");
    EXPECT_EQ(next_line(), json::parse(R"({"id":1,"ok":true,"value":null})"));
    EXPECT_EQ(next_line(), status("xplane", false));
    // The identity takes 40 + 64 = 104 rows, so offset 103 is the last of them.
    ASSERT_TRUE(serve_until([&] { return xplane->subscribed(kXPlaneIdentityFirstIndex + 103); }));

    auto rows = identity_rows("B738", "Boeing 737-800X");
    rows.emplace_back(2, 1.0f);
    xplane->reply = testing::rref_reply(rows);
    xplane->streaming = true;
    EXPECT_EQ(next_line(), status("xplane", true));
    EXPECT_EQ(next_line(), json::parse(R"({"event":"aircraft-identity","payload":)"
                                       R"({"source":"xplane","icao":"B738",)"
                                       R"("title":"Boeing 737-800X"}})"));
    EXPECT_EQ(next_line(), state(R"({"parkingBrake":true})"));

    select(2, "mock");
    EXPECT_EQ(next_line(), json::parse(R"({"id":2,"ok":true,"value":null})"));
    // The nulls still name the source being left, and they come after the command's answer.
    EXPECT_EQ(next_line(), json::parse(R"({"event":"aircraft-identity","payload":)"
                                       R"({"source":"xplane","icao":null,"title":null}})"));
    child->close_stdin();
    EXPECT_EQ(child->wait(5s), 0);
}

TEST(XPlaneElsewhere, AMalformedAddressOnTheCommandLineStopsTheStart) {
    const char* binary = std::getenv("QUILMORA_BINARY");
    testing::ChildProcess child(std::vector<std::string>{binary ? binary : "build/quilmora",
                                                         "--headless", "--msfs-address", "sim-pc"});
    // Stdin is still open, so the program has to end by itself, with exit code 2.
    EXPECT_EQ(child.wait(5s), 2);
}

}  // namespace
}  // namespace quilmora
