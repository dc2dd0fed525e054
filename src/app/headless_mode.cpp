#include "app/headless_mode.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/build_config.h"
#include "app/core.h"
#include "app/headless.h"
#include "app/headless_facilities.h"
#include "assets/embedded_assets.h"
#include "storage/data_paths.h"

namespace quilmora {

namespace {

// Adds the facilities without a window and the second screen's commands to `core` and serves the
// interface at `address`; prints {"event":"serving","payload":{"url"}} to `out` once listening.
// Why it cannot serve.
Status serve(Core& core, const ServeAddress& address, JsonLineWriter& out) {
    core.use_facilities(std::make_unique<HeadlessFacilities>(core.documents()));
    auto screen = core.add_server();
    add_second_screen_commands(core.commands(), screen);
    auto started = screen->start(address.host, address.port);
    if (!started.ok()) return Status::failure(started.error());
    out.publish("serving", {{"url", started.value()}});
    return succeeded();
}

}  // namespace

int run_headless(const StartOptions& options) {
    // Standard output carries the JSON lines; the log goes beside them.
    spdlog::set_default_logger(spdlog::stderr_logger_mt("quilmora"));
    auto out = std::make_shared<JsonLineWriter>(std::cout);
    // Only serving shares the pilot's documents; the link alone leaves the data folder be.
    Core core({.data_folder = options.serve ? std::optional(app_data_folder(build::kIdentifier))
                                            : std::nullopt,
               .updates_enabled = build::updates_enabled(),
               .version = build::kVersion,
               .assets = embedded_assets(),
               .mock_start = options.mock_start});
    core.events()->add(out);
    if (auto applied = apply_sim_addresses(core.commands(), options); !applied.ok()) {
        std::cerr << "quilmora: " << applied.error() << "\n";
        return 2;
    }
    if (options.serve) {
        if (auto served = serve(core, *options.serve, *out); !served.ok()) {
            std::cerr << "quilmora: " << served.error() << "\n";
            return 2;
        }
    }
    core.start_worker();
    serve_command_lines(core.commands(), std::cin, *out);
    core.stop();
    return EXIT_SUCCESS;
}

}  // namespace quilmora
