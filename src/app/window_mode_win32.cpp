#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/app_window.h"
#include "app/build_config.h"
#include "app/served_core.h"
#include "app/window_mode.h"
#include "bridge/core_commands.h"
#include "desktop/logger.h"
#include "sim/worker.h"
#include "storage/data_paths.h"

namespace quilmora {

// Windows has no web view we can build with here: the window is a browser's app window on the
// core's own server, on loopback only, paired with a one-time code like any second screen.
int run_window(const std::vector<std::string>&, const StartOptions& options) {
    const auto folder = app_data_folder(build::kIdentifier);
    spdlog::set_default_logger(make_app_logger(folder / "logs", build::kProductName));
    auto control = std::make_shared<SimControl>();
    auto events = std::make_shared<EventFanOut>();
    CommandTable table;
    add_core_commands(table, control, build::updates_enabled());
    if (auto refused = apply_sim_addresses(table, options)) {
        spdlog::critical("{}", *refused);
        return 2;
    }
    JsonLineWriter quiet(std::clog);
    auto served = serve_core(table, ServeAddress{"127.0.0.1", 0}, events, quiet);
    if (const auto* refused = std::get_if<1>(&served)) {
        spdlog::critical("cannot serve the window: {}", *refused);
        return EXIT_FAILURE;
    }
    const auto offer = table.call("pair_device", nlohmann::json::object());
    start_worker_thread(control, events);
    if (auto failed = open_app_window(offer.value["url"].get<std::string>(), folder / "window")) {
        spdlog::critical("{}", *failed);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quilmora
