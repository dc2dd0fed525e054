/*
 * Plays a looping flight from a JSON script. connect() sets the origin of time, poll() folds the
 * elapsed seconds into one cycle, and mock_state_at() rebuilds the state from empty by applying
 * the steps reached so far. The script is parsed once, on first use, and then shared.
 */
#include "sim/mock_provider.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sim/mock_flight.h"

namespace quilmora {

namespace {

// The flight the mock plays, read from ui/src/bridge/mock-flight.json, which the interface's
// fake core plays too: each step's variables are set from its time into the cycle on.
struct MockFlight {
    double cycle_seconds = 0.0;
    std::vector<std::pair<double, nlohmann::json>> steps;
};

MockFlight read_mock_flight() {
    const auto document = nlohmann::json::parse(kMockFlightJson);
    MockFlight flight{document.at("cycleSeconds").get<double>(), {}};
    // Negated so that NaN is refused too; a zero cycle would make the fmod in poll() NaN.
    if (!(flight.cycle_seconds > 0.0)) throw std::invalid_argument("mock flight: no cycle");
    for (const auto& step : document.at("steps")) {
        flight.steps.emplace_back(step.at("at").get<double>(), step.at("set"));
    }
    return flight;
}

const MockFlight& mock_flight() {
    static const MockFlight flight = read_mock_flight();
    return flight;
}

}  // namespace

std::optional<std::chrono::nanoseconds> mock_start_from_text(const char* text) {
    if (text == nullptr) return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The whole text must be one number: "12s" stops at the "s" and is refused, as are NaN and
    // 3600 itself.
    if (end == text || *end != '\0' || !(seconds >= 0.0 && seconds < 3600.0)) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
}

MockProvider::MockProvider(const Clock& clock, std::chrono::nanoseconds start)
    : clock_(clock), start_offset_(start), start_(clock.now()) {}

void MockProvider::connect() {
    // An origin in the past starts the cycle part-way: with an offset of 5 s, the first poll reads
    // t just above 5.
    start_ = clock_.now() - start_offset_;
}

SimReading MockProvider::poll() {
    const double t = seconds_between(start_, clock_.now());
    return {mock_state_at(std::fmod(t, mock_flight().cycle_seconds)), true};
}

AircraftState mock_state_at(double x) {
    AircraftState state;
    for (const auto& [at, variables] : mock_flight().steps) {
        // Steps apply in list order, so where two reached steps set the same variable, the one
        // listed later wins.
        if (x < at) continue;
        for (const auto& [key, value] : variables.items()) {
            if (!set_variable(state, key, value)) {
                throw std::invalid_argument("mock flight: cannot set \"" + key + "\"");
            }
        }
    }
    return state;
}

}  // namespace quilmora
