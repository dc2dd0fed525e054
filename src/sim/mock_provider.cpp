#include "sim/mock_provider.h"

#include <cmath>

namespace quilmora {

constexpr double kCycleSeconds = 15.0;

MockProvider::MockProvider(const Clock& clock) : clock_(clock), start_(clock.now()) {}

void MockProvider::connect() {
    start_ = clock_.now();
}

SimReading MockProvider::poll() {
    const double t = seconds_between(start_, clock_.now());
    return {mock_state_at(std::fmod(t, kCycleSeconds)), true};
}

AircraftState mock_state_at(double x) {
    AircraftState state;
    if (x >= 2.0) {
        state.avionics_master = state.battery_master = state.seatbelt_sign = true;
    }
    if (x >= 4.0) {
        state.engine_running = state.pitot_heat = true;
    }
    if (x >= 6.0) {
        state.lights_beacon = state.lights_nav = state.lights_taxi = true;
    }
    if (x >= 8.0) {
        state.lights_strobe = true;
        state.flaps_position = 10.0;
    }
    if (x >= 10.0) {
        state.parking_brake = true;
    }
    return state;
}

}  // namespace quilmora
