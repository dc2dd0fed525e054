#pragma once

#include <memory>
#include <string>
#include <variant>

#include "bridge/command_table.h"
#include "controls/control_bindings.h"

namespace quilmora {

// "set_controls", "start_control_capture" and "stop_control_capture": the desktop's own keys and
// controllers, so only its main window may change them.
void add_control_commands(CommandTable& table, std::shared_ptr<ControlBindings> controls);

// The settings "set_controls" carries, or why they are refused.
std::variant<ControlSettings, std::string> parse_control_settings(const nlohmann::json& args);

}  // namespace quilmora
