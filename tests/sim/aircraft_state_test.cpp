#include "sim/aircraft_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "sim/sim_status.h"

namespace quilmora {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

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
             s.flaps_position = kNaN;
             s.altitude_msl = kInf;
             s.speed_ias = -kInf;
         }),
         R"({"flaps.position":null,"altitude.msl":null,"speed.ias":null})"},
        {"all seventeen", with([](auto& s) {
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

struct EqualityCase {
    const char* name;
    AircraftState a;
    AircraftState b;
    bool equal;
};

TEST(AircraftStateEquality, FollowsPresenceAndNumericRules) {
    const auto nan = with([](auto& s) { s.speed_ias = kNaN; });
    const auto inf = with([](auto& s) { s.altitude_msl = kInf; });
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    }
}

TEST(AircraftStateVariables, AreSetByTheirPublishedNames) {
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

TEST(SimStatusJson, CarriesSourceThenConnected) {
    EXPECT_EQ(to_json(SimStatus{SimSource::msfs, false}).dump(),
              R"({"source":"msfs","connected":false})");
    EXPECT_EQ(to_json(SimStatus{SimSource::xplane, true}).dump(),
              R"({"source":"xplane","connected":true})");
    EXPECT_EQ(to_json(SimStatus{SimSource::mock, true}).dump(),
              R"({"source":"mock","connected":true})");
    EXPECT_EQ(to_json(SimStatus{SimSource::none, false}).dump(),
              R"({"source":"none","connected":false})");
}

}  // namespace
}  // namespace quilmora
