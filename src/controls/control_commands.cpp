/*
 * Turns the page's control commands into calls on ControlBindings. The arguments of set_controls
 * are first parsed whole into a variant of settings or error text, so a single bad binding leaves
 * the current settings as they were. The capture commands need at most an action name. The lambdas
 * share ownership of the controls, which therefore live at least as long as the commands do.
 */
#include "controls/control_commands.h"

#include <limits>
#include <variant>

namespace quilmora {

namespace {

constexpr std::string_view kSetControls = "set_controls";

std::variant<ActionBinding, std::string> parse_binding(const std::string& action,
                                                       const nlohmann::json& entry) {
    if (!entry.is_object()) return "binding of \"" + action + "\" must be an object";
    ActionBinding binding;
    // A missing key and an explicit null both leave the action without one; the same holds for the
    // button below.
    if (const auto key = entry.find("key"); key != entry.end() && !key->is_null()) {
        // The type is tested first because reading a string from another JSON type throws.
        if (!key->is_string() || !valid_accelerator(key->get<std::string>())) {
            return "key of \"" + action + "\" is not a key combination with a modifier";
        }
        binding.key = key->get<std::string>();
    }
    if (const auto button = entry.find("button"); button != entry.end() && !button->is_null()) {
        // Anything but an object gets end() for both lookups, and so meets the same refusal as an
        // object with a missing field.
        const auto device = button->is_object() ? button->find("device") : button->end();
        const auto index = button->is_object() ? button->find("button") : button->end();
        // The order matters: found, then of the right type, then in range. The index is read as 64
        // bits so that, with a 32-bit int, 2147483648 is refused instead of being cut down; -1 and
        // 1.5 are refused too.
        if (device == button->end() || !device->is_string() || index == button->end() ||
            !index->is_number_integer() || index->get<std::int64_t>() < 0 ||
            index->get<std::int64_t>() > std::numeric_limits<int>::max()) {
            return "button of \"" + action + "\" must be {device: string, button: integer >= 0}";
        }
        binding.button = ButtonPress{device->get<std::string>(), index->get<int>()};
    }
    return binding;
}

}  // namespace

std::variant<ControlSettings, std::string> parse_control_settings(const nlohmann::json& args) {
    ControlSettings settings;
    const auto keys = bool_arg(args, "keys");
    const auto buttons = bool_arg(args, "buttons");
    if (!keys) return "argument \"keys\" must be a boolean";
    if (!buttons) return "argument \"buttons\" must be a boolean";
    settings.keys = *keys;
    settings.buttons = *buttons;
    const auto bindings = args.find("bindings");
    if (bindings == args.end() || !bindings->is_object()) {
        return "argument \"bindings\" must be an object";
    }
    for (const auto& [name, entry] : bindings->items()) {
        const auto action = parse_control_action(name);
        if (!action) return "unknown action \"" + name + "\"";
        auto binding = parse_binding(name, entry);
        if (auto* error = std::get_if<std::string>(&binding)) return std::move(*error);
        // An action the page leaves out gets no entry, which binds nothing to it.
        settings.bindings[*action] = std::get<ActionBinding>(std::move(binding));
    }
    return settings;
}

void add_control_commands(CommandTable& table, std::shared_ptr<ControlBindings> controls) {
    table.add(std::string(kSetControls), [controls](const nlohmann::json& args) {
        auto parsed = parse_control_settings(args);
        if (auto* error = std::get_if<std::string>(&parsed)) {
            return CommandReply::failure(std::string(kSetControls) + ": " + *error);
        }
        // The answer tells what took effect: a key that could not be grabbed still gives a
        // success, with its accelerator under "refused".
        return CommandReply::success(controls->apply(std::get<ControlSettings>(std::move(parsed))));
    });
    table.add("start_control_capture", [controls](const nlohmann::json& args) {
        const auto name = string_arg(args, "action");
        if (!name) return bad_argument("start_control_capture", "action", "string");
        const auto action = parse_control_action(*name);
        if (!action) {
            return CommandReply::failure("start_control_capture: unknown action \"" + *name + "\"");
        }
        controls->start_capture(*action);
        return CommandReply::success();
    });
    // Takes no arguments, and does no harm when no capture is under way: the empty state is simply
    // cleared again.
    table.add("stop_control_capture", [controls](const nlohmann::json&) {
        controls->stop_capture();
        return CommandReply::success();
    });
}

}  // namespace quilmora
