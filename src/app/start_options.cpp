#include "app/start_options.h"

namespace quilmora {

std::variant<StartOptions, std::string> read_start_options(const std::vector<std::string>& args) {
    StartOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--automation") {
            options.automation = true;
        } else if (arg == "--msfs-address" || arg == "--xplane-address") {
            if (i + 1 == args.size()) return arg + " needs an address";
            options.sim_addresses.emplace_back(arg == "--msfs-address" ? "msfs" : "xplane",
                                               args[++i]);
        } else {
            return "unknown option " + arg;
        }
    }
    return options;
}

std::optional<std::string> apply_sim_addresses(const CommandTable& table,
                                               const StartOptions& options) {
    for (const auto& [source, address] : options.sim_addresses) {
        const auto reply =
            table.call("set_sim_address", {{"source", source}, {"address", address}});
        if (!reply.ok) return reply.error;
    }
    return std::nullopt;
}

}  // namespace quilmora
