#pragma once

// The MSFS provider on a fake SimConnect and a fake clock, and the reference data message the
// provider tests send.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake_simconnect.h"
#include "sim/msfs/msfs_data.h"
#include "sim/msfs/msfs_provider.h"
#include "support/fake_clock.h"

namespace quilmora::msfs_test {

using namespace std::chrono_literals;
using testing::data_message;
using testing::FakeSimConnect;
using testing::Message;
using testing::message_of_kind;
namespace sc = simconnect;

// What calls answer once the simulator's end of the pipe has gone away.
inline constexpr sc::HResult kPipeBroken = static_cast<sc::HResult>(0xC000014Bu);

// Gear handle down, flaps 15°, 2500 ft, 120 kn, and the flags on and off in turn, so that each
// flag differs from the ones beside it.
inline constexpr std::array<double, 17> kReference{1.0, 15.0, 0, 1.0, 0, 1.0, 0, 1.0, 2500.0, 120.0,
                                                   0,   1.0,  0, 1.0, 0, 1.0, 0};

inline AircraftState reference_state() {
    AircraftState s;
    s.gear_down = true;
    s.flaps_position = 15.0;
    s.altitude_msl = 2500.0;
    s.speed_ias = 120.0;
    s.avionics_master = s.lights_landing = s.engine_running = true;
    s.parking_brake = s.battery_master = s.lights_beacon = false;
    s.lights_nav = s.pitot_heat = s.spoilers_armed = true;
    s.lights_strobe = s.lights_taxi = s.autopilot_master = s.seatbelt_sign = false;
    return s;
}

// A provider on a fake of its own, connected and registered, for tables of cases.
struct Registered {
    explicit Registered(const Clock& clock) : msfs(clock, fake) {
        fake.open_result = sc::kOk;
        msfs.connect();
        fake.deliver(message_of_kind(sc::kRecvOpen));
        msfs.poll();
    }
    FakeSimConnect fake;
    MsfsProvider msfs;
};

class MsfsProviderTest : public ::testing::Test {
protected:
    // One pass of the worker: a poll, then its 100 ms pause.
    SimReading pass() {
        SimReading reading = provider.poll();
        clock.advance(100ms);
        return reading;
    }

    // Connected and registered, with the simulator's open message handled.
    void open_registered() {
        sim.open_result = sc::kOk;
        provider.connect();
        sim.deliver(message_of_kind(sc::kRecvOpen));
        provider.poll();
    }

    testing::FakeClock clock;
    FakeSimConnect sim;
    MsfsProvider provider{clock, sim};
};

}  // namespace quilmora::msfs_test
