/*
 * Pins down how an aircraft state is written as JSON, compared, and set by name. Presence is part
 * of the state: an unset variable is left out, while false is written and a non-finite number
 * becomes null. Standard variables come in a fixed order, followed by the watched ones in the
 * order of their list. Plain equality keeps the usual rule that NaN differs from itself, and a
 * separate comparison for publishing relaxes just that. A refused assignment must leave the state
 * as it was.
 */
#include "sim/aircraft_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "sim/sim_status.h"

namespace quilmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds a state within one expression, so a table row can hold it. It starts empty, so only what
// `set` touches is present.
AircraftState with(const std::function<void(AircraftState&)>& set) {
    AircraftState state;
    set(state);
    return state;
}

struct JsonCase {
    const char* name;
    AircraftState state;
    const char* expected;
};

TEST(AircraftStateJson, WritesPresentVariablesInTableOrder) {
    // The whole text is compared, so key order and number format count. A plain nlohmann::json
    // sorts its keys by name, which would put "flaps.position" before "gear.down"; the order
    // expected here needs a result that keeps insertion order.
    const JsonCase cases[] = {
        {"empty", {}, "{}"},
        {"false is written", with([](auto& s) { s.gear_down = false; }), R"({"gear.down":false})"},
        {"order whatever the setting order", with([](auto& s) {
             s.parking_brake = true;
             s.flaps_position = 10.0;
             s.gear_down = true;
         }),
         R"({"gear.down":true,"flaps.position":10.0,"parkingBrake":true})"},
        {"speed before strobe", with([](auto& s) {
             s.lights_strobe = true;
             s.speed_ias = 112.5;
         }),
         R"({"speed.ias":112.5,"lights.strobe":true})"},
        {"shortest round trip", with([](auto& s) { s.altitude_msl = 0.1; }),
         R"({"altitude.msl":0.1})"},
        {"non-finite as null", with([](auto& s) {
             // JSON has no way to write NaN or infinity. The key stays with null, which keeps
             // "present but unusable" apart from "never set".
             s.flaps_position = kNaN;
             s.altitude_msl = kInf;
             s.speed_ias = -kInf;
         }),
         R"({"flaps.position":null,"altitude.msl":null,"speed.ias":null})"},
        {"all seventeen", with([](auto& s) {
             // Twelve true, two false and three numbers make up the seventeen, so a variable
             // missing from the written table shows up here.
             s.seatbelt_sign = s.spoilers_armed = s.autopilot_master = s.pitot_heat = true;
             s.lights_taxi = s.lights_nav = s.lights_strobe = s.engine_running = true;
             s.lights_beacon = s.lights_landing = s.battery_master = s.avionics_master = true;
             s.parking_brake = s.gear_down = false;
             s.flaps_position = 0.0;
             s.altitude_msl = 5000.0;
             s.speed_ias = 90.0;
         }),
         R"({"gear.down":false,"flaps.position":0.0,"parkingBrake":false,"avionics.master":true,)"
         R"("battery.master":true,"lights.landing":true,"lights.beacon":true,)"
         R"("engine.running":true,"altitude.msl":5000.0,"speed.ias":90.0,"lights.strobe":true,)"
         R"("lights.nav":true,"lights.taxi":true,"pitot.heat":true,"autopilot.master":true,)"
         R"("spoilers.armed":true,"seatbelt.sign":true})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_json(c.state).dump(), c.expected) << c.name;
    }
}

// An entry with `std::nullopt` is watched but has no value yet; it still takes its place in the
// list.
AircraftState watching(std::vector<std::pair<std::string, std::optional<double>>> watched) {
    AircraftState state;
    state.watched = std::move(watched);
    return state;
}

TEST(AircraftStateJson, WritesWatchedValuesAfterTheStandardOnesInWatchOrder) {
    // "zeta" stays ahead of "alpha", so the list's order decides and not the alphabet. "unheard"
    // has no value and is left out, whereas the non-finite "alpha" and "beta" are written as null.
    auto state = watching({{"zeta", 2.0},
                           {"unheard", std::nullopt},
                           {"alpha", kNaN},
                           {"beta", -kInf},
                           {"fuel.left_kg", 350.5}});
    // Set here in reverse of their written order, and after the watched list, yet both must come
    // out before "zeta".
    state.seatbelt_sign = true;
    state.gear_down = false;
    EXPECT_EQ(to_json(state).dump(),
              R"({"gear.down":false,"seatbelt.sign":true,"zeta":2.0,"alpha":null,"beta":null,)"
              R"("fuel.left_kg":350.5})");
}

struct EqualityCase {
    const char* name;
    AircraftState a;
    AircraftState b;
    bool equal;
};

TEST(AircraftStateEquality, FollowsPresenceAndNumericRules) {
    const auto nan = with([](auto& s) { s.speed_ias = kNaN; });
    const auto inf = with([](auto& s) { s.altitude_msl = kInf; });
    // Watched lists compare entry by entry, key and value. A first value of 0.0 differs from none
    // received, the same pairs in another order differ, and a list with one valueless entry
    // differs from an empty list.
    const EqualityCase cases[] = {
        {"empty states", {}, {}, true},
        {"false is not absent", with([](auto& s) { s.gear_down = false; }), {}, false},
        {"same values", with([](auto& s) { s.flaps_position = 10.0; }),
         with([](auto& s) { s.flaps_position = 10.0; }), true},
        {"different values", with([](auto& s) { s.parking_brake = true; }),
         with([](auto& s) { s.parking_brake = false; }), false},
        {"last variable counts", with([](auto& s) { s.seatbelt_sign = true; }), {}, false},
        {"NaN differs from itself", nan, nan, false},
        {"infinity equals infinity", inf, inf, true},
        {"same watched values", watching({{"a", 1.0}, {"b", std::nullopt}}),
         watching({{"a", 1.0}, {"b", std::nullopt}}), true},
        {"watched value differs", watching({{"a", 1.0}}), watching({{"a", 2.0}}), false},
        {"watched value received", watching({{"a", std::nullopt}}), watching({{"a", 0.0}}), false},
        {"another watched key", watching({{"a", 1.0}}), watching({{"b", 1.0}}), false},
        {"watch order counts", watching({{"a", 1.0}, {"b", 1.0}}),
         watching({{"b", 1.0}, {"a", 1.0}}), false},
        {"one more watched", watching({{"a", std::nullopt}}), {}, false},
        {"watched NaN differs from itself", watching({{"a", kNaN}}), watching({{"a", kNaN}}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    }
}

// A source stuck on NaN must not republish: NaN matches NaN here, and only here.
TEST(AircraftStateEquality, PublishesTheSameWhereOnlyNaNsDiffer) {
    const auto nan = with([](auto& s) { s.speed_ias = kNaN; });
    const auto watched_nan = watching({{"a", kNaN}});
    EXPECT_TRUE(publishes_the_same(nan, nan));
    EXPECT_TRUE(publishes_the_same(watched_nan, watched_nan));
    // Only NaN against NaN is forgiven: a NaN that gives way to a number, or to no value, is still
    // a change to publish.
    EXPECT_FALSE(publishes_the_same(watched_nan, watching({{"a", 1.0}})));
    EXPECT_FALSE(publishes_the_same(watched_nan, watching({{"a", std::nullopt}})));
}

TEST(AircraftStateVariables, AreSetByTheirPublishedNames) {
    // The JSON type has to fit the variable. The integer 10 is taken as 10.0, but 1 does not pass
    // for true, nor "1500" for a number. Refused rows expect an empty state, so a failed call may
    // not write anything.
    const struct {
        const char* key;
        nlohmann::json value;
        bool taken;
        AircraftState expected;
    } cases[] = {
        {"parkingBrake", true, true, with([](auto& s) { s.parking_brake = true; })},
        {"flaps.position", 10, true, with([](auto& s) { s.flaps_position = 10.0; })},
        {"speed.ias", 92.5, true, with([](auto& s) { s.speed_ias = 92.5; })},
        {"gear.down", 1, false, {}},
        {"altitude.msl", "1500", false, {}},
        {"gear.up", true, false, {}},
    };
    for (const auto& c : cases) {
        AircraftState state;
        EXPECT_EQ(set_variable(state, c.key, c.value), c.taken) << c.key;
        EXPECT_EQ(state, c.expected) << c.key;
    }
}

TEST(AircraftStateVariables, AWatchedOneIsSetByItsKeyToANumber) {
    const struct {
        const char* key;
        nlohmann::json value;
        bool taken;
        std::optional<double> expected;
    } cases[] = {
        {"fuel.left", 12.5, true, 12.5},
        {"fuel.left", true, false, std::nullopt},
        {"fuel.right", 1, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh state for each row keeps the 12.5 of the first out of the second. Setting
        // "fuel.right" must not add it to the list, and true must not become 1.0.
        auto state = watching({{"fuel.left", std::nullopt}});
        EXPECT_EQ(set_variable(state, c.key, c.value), c.taken) << c.key;
        EXPECT_EQ(state, watching({{"fuel.left", c.expected}})) << c.key;
    }
}

TEST(AircraftStateVariables, TheStandardOnesAreKnownByName) {
    for (const char* key : {"gear.down", "parkingBrake", "seatbelt.sign", "speed.ias"}) {
        EXPECT_TRUE(is_standard_variable(key)) << key;
    }
    // The whole name has to match, case included: "gear" is only a prefix, and "fuel.left" can be
    // watched without being standard.
    for (const char* key : {"", "gear", "Gear.down", "parkingbrake", "fuel.left"}) {
        EXPECT_FALSE(is_standard_variable(key)) << key;
    }
}

TEST(SimStatusJson, CarriesSourceThenConnected) {
    EXPECT_EQ(to_json(SimStatus{SimSource::msfs, false}).dump(),
              R"({"source":"msfs","connected":false})");
    EXPECT_EQ(to_json(SimStatus{SimSource::xplane, true}).dump(),
              R"({"source":"xplane","connected":true})");
    EXPECT_EQ(to_json(SimStatus{SimSource::mock, true}).dump(),
              R"({"source":"mock","connected":true})");
    // Having no source is written as the name "none", not as null.
    EXPECT_EQ(to_json(SimStatus{SimSource::none, false}).dump(),
              R"({"source":"none","connected":false})");
}

}  // namespace
}  // namespace quilmora
