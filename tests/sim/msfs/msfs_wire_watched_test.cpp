#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_clock.h"
#include "wire_rig.h"

// The aircraft's own variables over a real connection to the fake simulator: its exception for
// a name it does not know, its clear message, and the largest set.

namespace quilmora {
namespace {

using testing::kReference;
using testing::poll_until;
using testing::TcpRig;
using Values = std::vector<std::pair<std::string, std::optional<double>>>;

constexpr std::uint32_t kWatched = 1;

int clears_of(const testing::FakeSimConnectServer& server) {
    int clears = 0;
    for (const auto& message : server.messages_of(1)) clears += message.type == 0x0D;
    return clears;
}

// Polls until the state carries these watched values.
bool reads(TcpRig& rig, const Values& expected) {
    return poll_until(rig.provider, [&](const SimReading& reading) {
        return reading.state && reading.state->watched == expected;
    });
}

TEST(MsfsWireWatched, ANameTheSimulatorRefusesIsAProblemAndTheOthersAreRead) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.server.refuse_names({"L:NOPE"});
    rig.provider.watch({{"a", std::nullopt, "L:ONE|Percent"},
                        {"b", std::nullopt, "L:NOPE"},
                        {"c", std::nullopt, "PLANE PITCH DEGREES|degrees"}});
    rig.provider.connect();

    std::vector<VariableProblem> problems;
    ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading& reading) {
        problems.insert(problems.end(), reading.problems.begin(), reading.problems.end());
        return !problems.empty();
    }));
    EXPECT_EQ(problems, (std::vector<VariableProblem>{{"b", "msfs", "L:NOPE (exception 7)"}}));
    ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading&) {
        return clears_of(rig.server) == 1 && rig.server.requested(kWatched);
    }));
    EXPECT_EQ(rig.server.definition(kWatched),
              (std::vector<std::string>{"L:ONE", "PLANE PITCH DEGREES"}));
    for (const auto& message : rig.server.messages_of(1)) {
        if (message.type != 0x0D) continue;
        EXPECT_EQ(message.size, 20u);
        EXPECT_EQ(message.word(16), kWatched);
    }

    ASSERT_TRUE(rig.server.send_data(kReference));
    ASSERT_TRUE(rig.server.send_values(kWatched, {50.0, 3.5}));
    EXPECT_TRUE(reads(rig, {{"a", 50.0}, {"b", std::nullopt}, {"c", 3.5}}));

    rig.provider.watch({});
    EXPECT_TRUE(poll_until(rig.provider, [&](const SimReading&) {
        return clears_of(rig.server) == 2 && !rig.server.requested(kWatched);
    }));
    EXPECT_TRUE(rig.server.definition(kWatched).empty());
    EXPECT_EQ(rig.streams.opens, 1);
    EXPECT_FALSE(rig.server.closed(1));
}

// Over half a megabyte of additions, where the outgoing buffer holds 64 KiB, through a link that
// takes no more than 48 KiB between two reads: they go out over polls.
TEST(MsfsWireWatched, AThousandVariablesAreRegisteredInFullAndRead) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.streams.send_window = rig.streams.window_left = 48 * 1024;
    WatchedVariables set;
    std::vector<std::string> names;
    std::vector<double> values;
    Values expected;
    for (std::size_t i = 0; i < kMostWatchedVariables; ++i) {
        const std::string name = "L:VARIABLE_NUMBER_" + std::to_string(i);
        set.push_back({"v" + std::to_string(i), std::nullopt, name + "|Percent"});
        names.push_back(name);
        values.push_back(static_cast<double>(i));
        expected.emplace_back(set.back().key, values.back());
    }
    rig.provider.watch(set);
    rig.provider.connect();

    ASSERT_TRUE(poll_until(rig.provider,
                           [&](const SimReading&) { return rig.server.requested(kWatched); }));
    EXPECT_EQ(rig.server.definition(kWatched), names);
    ASSERT_TRUE(rig.server.send_data(kReference));
    ASSERT_TRUE(rig.server.send_values(kWatched, values));
    EXPECT_TRUE(reads(rig, expected));
    EXPECT_EQ(rig.streams.opens, 1);
    EXPECT_FALSE(rig.server.closed(1));
}

}  // namespace
}  // namespace quilmora
