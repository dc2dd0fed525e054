/*
 * Maps control actions to and from the names used in settings and events, and decides which key
 * combinations are accepted. parse_control_action searches kControlActions through to_string, so
 * the names are spelled in one function and what one writes the other reads back.
 * valid_accelerator strips the modifiers from the front and hands a remaining key longer than one
 * character to is_named_key.
 */
#include "controls/control_action.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quilmora {

std::string_view to_string(ControlAction action) {
    switch (action) {
        case ControlAction::tick_item:
            return "tick-item";
        case ControlAction::next_item:
            return "next-item";
        case ControlAction::previous_item:
            return "previous-item";
        case ControlAction::next_phase:
            return "next-phase";
    }
    return "tick-item";
}

std::optional<ControlAction> parse_control_action(std::string_view name) {
    // An action left out of kControlActions would have a name but could not be parsed.
    for (auto action : kControlActions) {
        if (to_string(action) == name) return action;
    }
    return std::nullopt;
}

namespace {

bool is_modifier(std::string_view name) {
    static constexpr std::string_view kModifiers[] = {"Control", "Ctrl",  "Primary", "Alt",
                                                      "Shift",   "Super", "Meta",    "Mod4"};
    return std::ranges::any_of(kModifiers, [&](std::string_view m) { return m == name; });
}

bool is_named_key(std::string_view key) {
    static constexpr std::string_view kNamed[] = {
        "space",  "Return",  "Tab",       "BackSpace", "Delete", "Insert", "Home",
        "End",    "Page_Up", "Page_Down", "Up",        "Down",   "Left",   "Right",
        "Escape", "Pause",   "minus",     "equal",     "comma",  "period", "slash"};
    if (std::ranges::any_of(kNamed, [&](std::string_view n) { return n == key; })) return true;
    // F1 to F35, and the keypad's digits KP_0 to KP_9.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
        std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(c); })) {
        // At most two digits are left, so the number cannot overflow: "F12" gives 12 and passes,
        // "F0" and "F36" fall outside the range.
        const int number = std::stoi(std::string(key.substr(1)));
        return number >= 1 && number <= 35;
    }
    return key.size() == 4 && key.starts_with("KP_") && std::isdigit(key[3]);
}

}  // namespace

bool valid_accelerator(std::string_view text) {
    int modifiers = 0;
    // "<Control><Alt>t" loses "<Control>", then "<Alt>", leaving "t" with two modifiers counted. A
    // missing ">" or an unknown name, "<control>" in lower case included, is refused at once.
    while (text.starts_with('<')) {
        const auto close = text.find('>');
        if (close == std::string_view::npos || !is_modifier(text.substr(1, close - 1))) {
            return false;
        }
        ++modifiers;
        text.remove_prefix(close + 1);
    }
    // Refuses a bare "F5", and also "<Control>" with no key after it.
    if (modifiers == 0 || text.empty()) return false;
    if (text.size() == 1) return std::isalnum(static_cast<unsigned char>(text[0])) != 0;
    return is_named_key(text);
}

}  // namespace quilmora
