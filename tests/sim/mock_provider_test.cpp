/*
 * Runs the mock simulator on a fake clock, so its cycle can be checked without waiting. One
 * function gives the state at a point of the cycle, and the provider finds that point from the
 * time since connecting plus a starting offset. Each provider test therefore connects first,
 * advances the clock, then polls.
 */
#include "sim/mock_provider.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace quilmora {
namespace {

TEST(MockState, FollowsTheCycleThresholds) {
    // Thresholds belong to the later phase: 1.999 is still empty, and exactly 2.0 already has
    // three variables.
    const struct {
        double x;
        const char* expected;
    } cases[] = {
        {0.0, "{}"},
        {1.999, "{}"},
        {2.0, R"({"avionics.master":true,"battery.master":true,"seatbelt.sign":true})"},
        {4.0, R"({"avionics.master":true,"battery.master":true,"engine.running":true,)"
              R"("pitot.heat":true,"seatbelt.sign":true})"},
        {8.0,
         R"({"flaps.position":10.0,"avionics.master":true,"battery.master":true,)"
         R"("lights.beacon":true,"engine.running":true,"lights.strobe":true,"lights.nav":true,)"
         R"("lights.taxi":true,"pitot.heat":true,"seatbelt.sign":true})"},
        {14.999, R"({"flaps.position":10.0,"parkingBrake":true,"avionics.master":true,)"
                 R"("battery.master":true,"lights.beacon":true,"engine.running":true,)"
                 R"("lights.strobe":true,"lights.nav":true,"lights.taxi":true,"pitot.heat":true,)"
                 R"("seatbelt.sign":true})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_json(mock_state_at(c.x)).dump(), c.expected) << "x = " << c.x;
    }
}

TEST(MockProvider, CountsItsCycleFromConnectAndWraps) {
    testing::FakeClock clock;
    MockProvider mock(clock);
    clock.advance_seconds(5.0);  // time before connect does not count
    mock.connect();

    // 17.5 seconds after connecting is one full cycle of 15 plus 2.5. Had the 5 seconds before
    // connecting counted, the point would be 7.5.
    clock.advance_seconds(15.0 + 2.5);
    const SimReading reading = mock.poll();
    EXPECT_TRUE(reading.connected);
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, mock_state_at(2.5));
}

TEST(MockProvider, StartsEachConnectAtTheGivenPointOfItsCycle) {
    testing::FakeClock clock;
    MockProvider mock(clock, std::chrono::seconds(6));
    mock.connect();
    clock.advance_seconds(1.0);
    ASSERT_TRUE(mock.poll().state.has_value());
    EXPECT_EQ(*mock.poll().state, mock_state_at(7.0));
}

TEST(MockStart, ReadsSecondsFromZeroToAnHourAndNothingElse) {
    using std::chrono::milliseconds;
    // Zero is allowed but 3600 is not, and the whole text must be a number, so "6s" fails. "nan"
    // needs its own care, as common number parsers such as strtod accept it.
    const struct {
        const char* text;
        std::optional<milliseconds> expected;
    } cases[] = {
        {"6", milliseconds(6000)}, {"0.5", milliseconds(500)}, {"0", milliseconds(0)},
        {nullptr, std::nullopt},   {"", std::nullopt},         {"6s", std::nullopt},
        {"-1", std::nullopt},      {"3600", std::nullopt},     {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = mock_start_from_text(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << (c.text ? c.text : "(none)");
        if (read) {
            EXPECT_EQ(*read, *c.expected) << c.text;
        }
    }
}

}  // namespace
}  // namespace quilmora
