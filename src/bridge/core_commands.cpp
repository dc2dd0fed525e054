#include "bridge/core_commands.h"

namespace quilmora {

void add_core_commands(CommandTable& table, std::shared_ptr<SimControl> control,
                       bool updates_enabled) {
    table.add("set_sim_source", [control](const nlohmann::json& args) {
        const auto source = string_arg(args, "source");
        if (!source) return bad_argument("set_sim_source", "source", "string");
        control->select(source_from_name(*source));
        return CommandReply::success();
    });
    table.add("updates_enabled", [updates_enabled](const nlohmann::json&) {
        return CommandReply::success(updates_enabled);
    });
}

}  // namespace quilmora
