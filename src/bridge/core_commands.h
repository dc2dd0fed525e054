#pragma once

#include <memory>

#include "bridge/command_table.h"
#include "sim/sim_control.h"

namespace quilmora {

void add_core_commands(CommandTable& table, std::shared_ptr<SimControl> control,
                       bool updates_enabled);

}  // namespace quilmora
