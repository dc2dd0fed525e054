#include "sim/mock_provider.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace quilmora {

constexpr double kCycleSeconds = 15.0;

namespace {

// Where the cycle starts on connect: 0, unless QUILMORA_MOCK_START names a point of it in seconds,
// which lets the end-to-end tests reach a step of the flight without waiting for it.
std::chrono::nanoseconds start_offset() {
    const char* text = std::getenv("QUILMORA_MOCK_START");
    if (text == nullptr) return {};
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Anything but a number of seconds from 0 to an hour starts the cycle at 0 as usual.
    if (end == text || *end != '\0' || !(seconds >= 0.0 && seconds < 3600.0)) return {};
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

MockProvider::MockProvider(const Clock& clock) : clock_(clock), start_(clock.now()) {}

void MockProvider::connect() {
    start_ = clock_.now() - start_offset();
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
