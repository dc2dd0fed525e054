#pragma once

#include <optional>
#include <vector>

#include "sim/aircraft_identity.h"
#include "sim/aircraft_state.h"
#include "sim/watched_variable.h"

namespace quilmora {

struct SimReading {
    std::optional<AircraftState> state;
    bool connected = false;
    // Watched variables found since the last poll that the simulator cannot give; each is told
    // once per set watched.
    std::vector<VariableProblem> problems{};
    // The aircraft loaded; none while the source does not know it yet.
    std::optional<AircraftIdentity> identity{};
};

// A simulator source. It knows no threads or events: it reports failures only as
// `connected == false` and retries by itself inside `poll`, which must never block.
class SimProvider {
public:
    virtual ~SimProvider() = default;
    virtual void connect() = 0;
    virtual SimReading poll() = 0;
    virtual void disconnect() = 0;
    // Replaces the watched variables. Called before `connect` and whenever the set changes; a
    // source without variables of its own ignores it.
    virtual void watch(const WatchedVariables&) {}
};

}  // namespace quilmora
