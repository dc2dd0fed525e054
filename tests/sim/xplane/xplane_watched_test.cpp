#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "xplane_provider_fixture.h"

namespace quilmora {
namespace {

using namespace xplane_test;

WatchedVariable xplane_variable(const std::string& key, const std::string& path) {
    return {key, path, std::nullopt};
}

// Checks that `seen` are exactly these requests (frequency, index, path), from one port.
void expect_requests(
    const std::vector<SeenRequest>& seen,
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>& expected,
    std::uint16_t port) {
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> got;
    for (const auto& request : seen) {
        EXPECT_EQ(request.size, kRrefRequestSize);
        EXPECT_EQ(request.from_port, port) << request.index;
        got.emplace_back(request.frequency, request.index, request.path);
    }
    EXPECT_EQ(got, expected);
}

class XPlaneWatchedTest : public XPlaneProviderTest {
protected:
    // Connects with `variables` watched; returns the port after checking the table went first
    // and the watched datarefs after it.
    std::uint16_t connect_watching(
        const WatchedVariables& variables,
        const std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>& watched_requests) {
        provider->watch(variables);
        EXPECT_TRUE(requests().empty()) << "nothing goes out before connect";
        provider->connect();
        const auto seen = requests();
        const std::uint16_t port = expect_table(seen, 0, 10);
        expect_requests({seen.begin() + std::min<std::size_t>(seen.size(), 17), seen.end()},
                        watched_requests, port);
        return port;
    }

    std::string state_when(const std::function<bool(const SimReading&)>& done) {
        return state_json(poll_until(done));
    }

    static bool has(const SimReading& reading, const std::string& key) {
        return reading.state && to_json(*reading.state).contains(key);
    }
};

TEST_F(XPlaneWatchedTest, EachDatarefHasAnIndexOfItsOwnAndItsValueFollowsTheStandardOnes) {
    const std::uint16_t port = connect_watching(
        {xplane_variable("fuel.left", "sim/flightmodel/weight/m_fuel[0]"),
         {"apu", std::nullopt, "L:APU_ON"},  // nothing to ask X-Plane for
         xplane_variable("oil", "sim/cockpit2/engine/indicators/oil_temperature_deg_C[1]")},
        {{10, 17, "sim/flightmodel/weight/m_fuel[0]"},
         {10, 18, "sim/cockpit2/engine/indicators/oil_temperature_deg_C[1]"}});

    // Watch order, whatever the order of arrival; a variable not received stays absent.
    reply(port, rref_reply({{18, 82.5f}, {0, 1.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return has(r, "oil"); }),
              R"({"gear.down":true,"oil":82.5})");
    reply(port, rref_reply({{17, 250.0f}, {9, 95.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return has(r, "fuel.left"); }),
              R"({"gear.down":true,"speed.ias":95.0,"fuel.left":250.0,"oil":82.5})");
    EXPECT_TRUE(requests().empty());
}

TEST_F(XPlaneWatchedTest, AChangedSetCancelsTheDroppedAndAsksForTheNewOnFreshIndexes) {
    const std::uint16_t port =
        connect_watching({xplane_variable("a", "sim/a"), xplane_variable("b", "sim/b"),
                          xplane_variable("c", "sim/c")},
                         {{10, 17, "sim/a"}, {10, 18, "sim/b"}, {10, 19, "sim/c"}});
    reply(port, rref_reply({{17, 1.0f}, {18, 2.0f}, {19, 3.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return has(r, "c"); }),
              R"({"a":1.0,"b":2.0,"c":3.0})");

    // b stays as it was; a reads another dataref; c is gone; d is new.
    provider->watch({xplane_variable("b", "sim/b"), xplane_variable("d", "sim/d"),
                     xplane_variable("a", "sim/a2")});
    EXPECT_EQ(state_json(provider->poll()), R"({"b":2.0})");
    expect_requests(requests(),
                    {{0, 17, "sim/a"}, {0, 19, "sim/c"}, {10, 20, "sim/d"}, {10, 21, "sim/a2"}},
                    port);

    // A late reply on a dropped index is no value of anyone's.
    reply(port, rref_reply({{17, 9.0f}, {19, 9.0f}, {21, 4.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return has(r, "a"); }), R"({"b":2.0,"a":4.0})");

    provider->watch({xplane_variable("b", "sim/b"), xplane_variable("d", "sim/d"),
                     xplane_variable("a", "sim/a2")});
    provider->poll();
    EXPECT_TRUE(requests().empty()) << "the same set changes nothing";
}

TEST_F(XPlaneWatchedTest, AReconnectAsksForEverythingAgainAndForgetsTheWatchedValues) {
    const std::uint16_t port =
        connect_watching({xplane_variable("a", "sim/a")}, {{10, 17, "sim/a"}});
    reply(port, rref_reply({{0, 1.0f}, {17, 5.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return has(r, "a"); }),
              R"({"gear.down":true,"a":5.0})");

    clock.advance(3s + 1ns);
    EXPECT_FALSE(provider->poll().connected);
    const auto seen = requests();
    ASSERT_EQ(seen.size(), 36u);
    expect_table(seen, 0, 0);
    expect_requests({seen.begin() + 17, seen.begin() + 18}, {{0, 17, "sim/a"}}, port);
    const std::uint16_t new_port = expect_table(seen, 18, 10);
    EXPECT_NE(new_port, port);
    expect_requests({seen.begin() + 35, seen.end()}, {{10, 17, "sim/a"}}, new_port);

    // A dataref may not exist in the simulator that answers now: its old value is not kept.
    reply(new_port, rref_reply({{9, 120.0f}}));
    EXPECT_EQ(state_when([](const SimReading& r) { return r.connected; }),
              R"({"gear.down":true,"speed.ias":120.0})");

    provider->disconnect();
    const auto cancelled = requests();
    ASSERT_EQ(cancelled.size(), 18u);
    expect_table(cancelled, 0, 0);
    expect_requests({cancelled.begin() + 17, cancelled.end()}, {{0, 17, "sim/a"}}, new_port);
}

WatchedVariables numbered(const std::string& prefix, int count) {
    WatchedVariables variables;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        variables.push_back(xplane_variable(name, "sim/" + name));
    }
    return variables;
}

// X-Plane reads about 140 requests a frame: a long list goes out over the following polls, the
// table first, each dataref once.
TEST_F(XPlaneWatchedTest, AThousandDatarefsGoOutOverSeveralPolls) {
    provider->watch(numbered("v", 1000));
    provider->connect();
    std::vector<SeenRequest> all = requests();
    std::vector<std::size_t> batches = {all.size()};
    for (int poll = 0; poll < 12; ++poll) {
        provider->poll();
        const auto seen = requests();
        batches.push_back(seen.size());
        all.insert(all.end(), seen.begin(), seen.end());
    }
    EXPECT_EQ(batches,
              (std::vector<std::size_t>{140, 0, 140, 140, 140, 140, 140, 140, 37, 0, 0, 0, 0}))
        << "connect and the poll of the same pass share one frame's worth";
    ASSERT_EQ(all.size(), 1017u);
    const std::uint16_t port = expect_table(all, 0, 10);
    for (std::size_t i = 17; i < all.size(); ++i) {
        EXPECT_EQ(all[i].index, static_cast<std::int32_t>(i));
        EXPECT_EQ(all[i].frequency, 10);
        EXPECT_EQ(all[i].path, "sim/v" + std::to_string(i - 17));
        EXPECT_EQ(all[i].from_port, port);
    }

    reply(port, rref_reply({{1016, 7.0f}, {17, 6.0f}}));
    const std::string state = state_when([](const SimReading& r) { return has(r, "v999"); });
    EXPECT_TRUE(state.starts_with(R"({"v0":6.0,)")) << state;
    EXPECT_TRUE(state.ends_with(R"(,"v999":7.0})")) << state;
}

// A page that changes its set faster than the requests go out: what a newer set made moot is
// never sent, and what did go out is cancelled.
TEST_F(XPlaneWatchedTest, SetsChangedFasterThanTheyGoOutSendOnlyWhatTheNewestNeeds) {
    provider->watch(numbered("a", 123));
    provider->connect();
    std::vector<SeenRequest> all = requests();
    const std::uint16_t port = expect_table(all, 0, 10);
    all.erase(all.begin(), all.begin() + kRrefDatarefCount);
    provider->poll();  // the connecting pass's
    const auto poll_and_read = [&] {
        provider->poll();
        const auto seen = requests();
        EXPECT_LE(seen.size(), kXPlaneRequestsPerPoll);
        all.insert(all.end(), seen.begin(), seen.end());
    };
    poll_and_read();  // the aircraft's identity rows, queued behind the first set
    for (const char* prefix : {"b", "c", "d", "e"}) {
        provider->watch(numbered(prefix, 1000));
        poll_and_read();
    }
    provider->watch(numbered("f", 1000));
    for (int poll = 0; poll < 20; ++poll) poll_and_read();
    std::map<std::string, int> subscribed;  // by first letter of the key, less cancelled
    for (const auto& request : all) {
        EXPECT_EQ(request.from_port, port);
        subscribed[request.path.substr(4, 1)] += request.frequency > 0 ? 1 : -1;
    }
    // Each older set went out in part in the polls between changes, and that part is cancelled.
    EXPECT_EQ(subscribed, (std::map<std::string, int>{
                              {"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 1000}}));
    EXPECT_EQ(all.size(), 123u + 4 * 140u + 123u + 1000u);
}

}  // namespace
}  // namespace quilmora
