#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quilmora {

// What a global key or a controller button does on the checklist.
enum class ControlAction { tick_item, next_item, previous_item, next_phase };

inline constexpr std::array<ControlAction, 4> kControlActions = {
    ControlAction::tick_item, ControlAction::next_item, ControlAction::previous_item,
    ControlAction::next_phase};

std::string_view to_string(ControlAction action);
std::optional<ControlAction> parse_control_action(std::string_view name);

// Whether `text` names a key combination in GTK's form ("<Control><Alt>t", "<Shift>F5"). A bare
// key is refused: grabbed for the whole desktop, it would be taken from the simulator.
bool valid_accelerator(std::string_view text);

}  // namespace quilmora
