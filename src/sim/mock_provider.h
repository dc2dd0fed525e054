#pragma once

#include "base/clock.h"
#include "sim/provider.h"

namespace quilmora {

// A repeating 15 s cockpit sequence, so checklists can be tried without a simulator.
class MockProvider final : public SimProvider {
public:
    explicit MockProvider(const Clock& clock);

    void connect() override;
    SimReading poll() override;
    void disconnect() override {}

private:
    const Clock& clock_;
    MonoTime start_;
};

// The state at `x` seconds into the cycle.
AircraftState mock_state_at(double x);

}  // namespace quilmora
