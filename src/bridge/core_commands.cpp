#include "bridge/core_commands.h"

#include <variant>

#include "sim/xplane/xplane_provider.h"

namespace quilmora {

namespace {

CommandReply set_sim_address(SimControl& control, const HostLookup& look_up,
                             const nlohmann::json& args) {
    const auto source_name = string_arg(args, "source");
    if (!source_name) return bad_argument("set_sim_address", "source", "string");
    const auto text = string_arg(args, "address");
    if (!text) return bad_argument("set_sim_address", "address", "string");
    if (*source_name != "msfs" && *source_name != "xplane") {
        return CommandReply::failure("set_sim_address: the source must be \"msfs\" or \"xplane\"");
    }
    const SimSource source = source_from_name(*source_name);
    // An empty address goes back to the source's default (none for MSFS).
    if (text->empty()) {
        control.clear_address(source);
        return CommandReply::success();
    }
    // X-Plane listens on a known port; SimConnect's is whatever its configuration says.
    const auto default_port =
        source == SimSource::xplane ? std::optional(kXPlanePort) : std::nullopt;
    auto parsed = parse_sim_address(*text, default_port);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        return CommandReply::failure("set_sim_address: " + *why);
    }
    auto address = std::get<SimAddress>(std::move(parsed));
    const auto numeric = look_up(address.host);
    if (!numeric) {
        return CommandReply::failure("set_sim_address: cannot find the host \"" + address.host +
                                     "\"");
    }
    address.host = *numeric;
    control.set_address(source, std::move(address));
    return CommandReply::success();
}

}  // namespace

void add_core_commands(CommandTable& table, std::shared_ptr<SimControl> control,
                       bool updates_enabled, HostLookup look_up) {
    table.add("set_sim_source", [control](const nlohmann::json& args) {
        const auto source = string_arg(args, "source");
        if (!source) return bad_argument("set_sim_source", "source", "string");
        control->select(source_from_name(*source));
        return CommandReply::success();
    });
    table.add("watch_state", [control](const nlohmann::json& args) {
        auto watch = args.is_object() && args.contains("variables")
                         ? StateWatch::from_json(args["variables"])
                         : std::nullopt;
        if (!watch) {
            return CommandReply::failure(
                "watch_state: \"variables\" must map each variable to a list of finite numbers");
        }
        control->set_watch(std::move(*watch));
        return CommandReply::success();
    });
    table.add("watch_variables", [control](const nlohmann::json& args) {
        auto variables = watched_variables_from_json(args);
        if (!variables.ok()) return CommandReply::failure(variables.error());
        control->set_watched(std::move(variables).value());
        return CommandReply::success();
    });
    table.add("updates_enabled", [updates_enabled](const nlohmann::json&) {
        return CommandReply::success(updates_enabled);
    });
    // A host name may take the resolver a while: never on the window's main thread, nor on the
    // queue that saves the pilot's documents.
    table.add(
        "set_sim_address",
        [control, look_up = std::move(look_up)](const nlohmann::json& args) {
            return set_sim_address(*control, look_up, args);
        },
        CommandThread::lookup);
}

}  // namespace quilmora
