#pragma once

#include <optional>

#include "sim/aircraft_state.h"

namespace quilmora {

struct SimReading {
    std::optional<AircraftState> state;
    bool connected = false;
};

// A simulator source. It knows no threads or events: it reports failures only as
// `connected == false` and retries by itself inside `poll`, which must never block.
class SimProvider {
public:
    virtual ~SimProvider() = default;
    virtual void connect() = 0;
    virtual SimReading poll() = 0;
    virtual void disconnect() = 0;
};

}  // namespace quilmora
