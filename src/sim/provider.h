#pragma once

#include <optional>
#include <vector>

#include "sim/aircraft_identity.h"
#include "sim/aircraft_state.h"
#include "sim/sim_address.h"
#include "sim/sim_status.h"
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
    // Why not connected, while `connected` is false.
    LinkReason link = LinkReason::no_data_yet;
};

// A simulator source. It knows no threads or events: it reports failures only as
// `connected == false` with the reason in `link`, and retries by itself inside `poll`, which
// must never block.
class SimProvider {
public:
    virtual ~SimProvider() = default;
    virtual void connect() = 0;
    virtual SimReading poll() = 0;
    virtual void disconnect() = 0;
    // Replaces the watched variables. Called before `connect` and whenever the set changes; a
    // source without variables of its own ignores it.
    virtual void watch(const WatchedVariables&) {}
    // Where the source is tried when no address was set for it; none when nothing is addressed.
    virtual std::optional<SimAddress> default_address() const { return std::nullopt; }
};

}  // namespace quilmora
