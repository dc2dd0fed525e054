#include "app/headless_mode.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/build_config.h"
#include "app/headless.h"
#include "app/headless_facilities.h"
#include "assets/embedded_assets.h"
#include "bridge/core_commands.h"
#include "bridge/event_fan_out.h"
#include "server/second_screen.h"
#include "sim/worker.h"
#include "storage/data_paths.h"

namespace quilmora {

namespace {

std::int64_t epoch_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// What serving needs beyond the link; it lives until the process ends.
struct ServedCore {
    explicit ServedCore(const std::filesystem::path& folder)
        : documents(folder),
          facilities(documents),
          devices(folder / "devices.json", clock, epoch_milliseconds) {}

    StoredDocuments documents;
    HeadlessFacilities facilities;
    SteadyClock clock;
    DeviceBook devices;
    BackgroundQueue queue;
};

// Adds the stored documents and the second screen's commands, and starts serving.
std::optional<std::string> serve(CommandTable& table, const ServeAddress& address,
                                 std::shared_ptr<EventFanOut> events, JsonLineWriter& out) {
    const auto folder = app_data_folder(build::kIdentifier);
    auto* core = new ServedCore(folder);  // never freed: the process ends with _Exit
    for (const auto& copy : core->documents.load_all().set_aside) {
        spdlog::warn("stored document {} was damaged ({}) and was kept as {}", copy.key,
                     copy.reason, copy.copy.string());
    }
    add_facility_commands(table, core->facilities, build::kVersion, events);
    auto screen = std::make_shared<SecondScreen>(
        ServerParts{table, core->queue, [](std::function<void()> task) { task(); }, events,
                    core->devices, embedded_assets()});
    add_second_screen_commands(table, screen);
    auto started = screen->start(address.host, address.port);
    if (auto* why = std::get_if<1>(&started)) return *why;
    out.publish("serving", {{"url", std::get<0>(started)}});
    return std::nullopt;
}

}  // namespace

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
        if (auto refused = serve(table, *options.serve, events, *out)) {
            std::cerr << "quilmora: " << *refused << "\n";
            return 2;
        }
    }
    start_worker_thread(control, events);
    serve_command_lines(table, std::cin, *out);
    std::fflush(stdout);
    // The worker has no stop request; it ends with the process.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace quilmora
