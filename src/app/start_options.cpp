#include "app/start_options.h"

#include <charconv>

namespace quilmora {

std::variant<ServeAddress, std::string> read_serve_address(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return "\"" + text + "\" is not HOST:PORT";
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string port_text = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, problem] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || problem != std::errc() || end != port_text.data() + port_text.size() ||
        port > 65535) {
        return "\"" + port_text + "\" is not a port from 0 to 65535";
    }
    return ServeAddress{host, static_cast<std::uint16_t>(port)};
}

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
        } else if (arg == "--serve") {
            if (i + 1 == args.size()) return arg + " needs an address, e.g. 127.0.0.1:8740";
            auto address = read_serve_address(args[++i]);
            if (auto* why = std::get_if<std::string>(&address)) return "--serve: " + *why;
            options.serve = std::get<ServeAddress>(std::move(address));
            options.headless = true;
        } else {
            return "unknown option " + arg;
        }
    }
    return options;
}

Status apply_sim_addresses(const CommandTable& table, const StartOptions& options) {
    for (const auto& [source, address] : options.sim_addresses) {
        const auto reply =
            table.call("set_sim_address", {{"source", source}, {"address", address}});
        if (!reply.ok()) return Status::failure(reply.error());
    }
    return succeeded();
}

}  // namespace quilmora
