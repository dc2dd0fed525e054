#include "app/headless_mode.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/build_config.h"
#include "app/headless.h"
#include "app/served_core.h"
#include "bridge/core_commands.h"
#include "bridge/event_fan_out.h"
#include "sim/worker.h"

namespace quilmora {

int run_headless(const StartOptions& options) {
    // Standard output carries the JSON lines; the log goes beside them.
    spdlog::set_default_logger(spdlog::stderr_logger_mt("quilmora"));
    auto control = std::make_shared<SimControl>();
    auto out = std::make_shared<JsonLineWriter>(std::cout);
    auto events = std::make_shared<EventFanOut>();
    events->add(out);
    CommandTable table;
    add_core_commands(table, control, build::updates_enabled());
    if (auto refused = apply_sim_addresses(table, options)) {
        std::cerr << "quilmora: " << *refused << "\n";
        return 2;
    }
    if (options.serve) {
        auto served = serve_core(table, *options.serve, events, *out);
        if (auto* refused = std::get_if<1>(&served)) {
            std::cerr << "quilmora: " << *refused << "\n";
            return 2;
        }
    }
    start_worker_thread(control, events);
    serve_command_lines(table, std::cin, *out);
    save_served_documents_before_quitting();
    std::fflush(stdout);
    // The worker has no stop request; it ends with the process.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace quilmora
