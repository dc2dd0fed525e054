#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "sim/sim_address.h"
#include "sim/sim_status.h"
#include "sim/state_watch.h"
#include "sim/watched_variable.h"

namespace quilmora {

// The source the interface asked for last and where each simulator listens, shared between
// command handlers and the worker. The lock is held only to copy or store a value, never while
// a provider runs.
class SimControl {
public:
    SimSource selected() const;
    void select(SimSource source);

    // The address set for a simulator, its host already a numeric address; none: the default.
    std::optional<SimAddress> address(SimSource source) const;
    void set_address(SimSource source, SimAddress address);
    void clear_address(SimSource source);

    // What the interface watches of the state; none until it says (every change then counts).
    std::shared_ptr<const StateWatch> watch() const;
    void set_watch(StateWatch watch);

    // The aircraft's own variables to read; a new set is a new pointer, so the worker sees a
    // change by comparing pointers.
    std::shared_ptr<const WatchedVariables> watched() const;
    void set_watched(WatchedVariables variables);

private:
    mutable std::mutex mutex_;
    SimSource selected_ = SimSource::mock;
    std::map<SimSource, SimAddress> addresses_;
    std::shared_ptr<const StateWatch> watch_;
    std::shared_ptr<const WatchedVariables> watched_ = std::make_shared<const WatchedVariables>();
};

// Exact, case-sensitive; anything unknown (including "none") means the mock source.
SimSource source_from_name(std::string_view name);

}  // namespace quilmora
