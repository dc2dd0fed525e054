#pragma once

#include <memory>

#include "bridge/command_table.h"
#include "sim/host_lookup.h"
#include "sim/sim_control.h"

namespace quilmora {

// The simulator commands: "set_sim_source", "set_sim_address" (which looks host names up with
// `look_up`), "watch_state", "watch_variables" and "updates_enabled".
void add_core_commands(CommandTable& table, std::shared_ptr<SimControl> control,
                       bool updates_enabled, HostLookup look_up = look_up_host);

}  // namespace quilmora
