#pragma once

#include <mutex>
#include <string_view>

#include "sim/sim_status.h"

namespace quilmora {

// The source the interface asked for last, shared between command handlers and the worker.
// The lock is held only to copy or store the one value, never while a provider runs.
class SimControl {
public:
    SimSource selected() const;
    void select(SimSource source);

private:
    mutable std::mutex mutex_;
    SimSource selected_ = SimSource::mock;
};

// Exact, case-sensitive; anything unknown (including "none") means the mock source.
SimSource source_from_name(std::string_view name);

}  // namespace quilmora
