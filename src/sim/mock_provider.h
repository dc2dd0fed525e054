#pragma once

#include <chrono>
#include <optional>

#include "base/clock.h"
#include "sim/provider.h"

namespace quilmora {

// A repeating 15 s cockpit sequence, so checklists can be tried without a simulator.
class MockProvider final : public SimProvider {
public:
    // `start`: where in the cycle each connect begins (the end-to-end tests skip ahead with it).
    explicit MockProvider(const Clock& clock, std::chrono::nanoseconds start = {});

    void connect() override;
    SimReading poll() override;
    void disconnect() override {}

private:
    const Clock& clock_;
    std::chrono::nanoseconds start_offset_;
    MonoTime start_;
};

// A point of the cycle from its text in seconds: none for anything but a number from 0 to an hour.
std::optional<std::chrono::nanoseconds> mock_start_from_text(const char* text);

// The state at `x` seconds into the cycle.
AircraftState mock_state_at(double x);

}  // namespace quilmora
