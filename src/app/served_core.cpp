#include "app/served_core.h"

#include <spdlog/spdlog.h>

#include "app/build_config.h"
#include "app/headless_facilities.h"
#include "assets/embedded_assets.h"
#include "server/second_screen.h"
#include "storage/data_paths.h"

namespace quilmora {

ServedCore::ServedCore(const std::filesystem::path& folder)
    : documents(folder), devices(folder / "devices.json", clock, epoch_milliseconds) {
    set_aside = documents.load_all().set_aside;
    for (const auto& copy : set_aside) {
        spdlog::warn("stored document {} was damaged ({}) and was kept as {}", copy.key,
                     copy.reason, copy.copy.string());
    }
}

ServerParts ServedCore::server_parts(const CommandTable& table,
                                     std::shared_ptr<EventFanOut> events) {
    return ServerParts{table,
                       queue,
                       [](std::function<void()> task) {
                           task();
                           return true;
                       },
                       std::move(events),
                       devices,
                       embedded_assets(),
                       clock};
}

namespace {

// Never freed: the process ends with _Exit, servers and queue still running.
ServedCore* the_served_core = nullptr;

}  // namespace

ServedCore& served_core() {
    if (!the_served_core) the_served_core = new ServedCore(app_data_folder(build::kIdentifier));
    return *the_served_core;
}

void save_served_documents_before_quitting() {
    if (!the_served_core) return;
    for (const auto& key : the_served_core->documents.write_unsaved()) {
        spdlog::error("quitting with the stored document {} unsaved", key);
    }
}

std::variant<std::string, std::string> serve_core(CommandTable& table, const ServeAddress& address,
                                                  std::shared_ptr<EventFanOut> events,
                                                  JsonLineWriter& out) {
    auto& core = served_core();
    auto* facilities = new HeadlessFacilities(core.documents);  // lives as long as the core
    add_facility_commands(table, *facilities, build::kVersion, events);
    auto screen = std::make_shared<SecondScreen>(core.server_parts(table, events));
    add_second_screen_commands(table, screen);
    auto started = screen->start(address.host, address.port);
    if (started.index() == 0) {
        out.publish("serving", {{"url", std::get<0>(started)}});
    }
    return started;
}

}  // namespace quilmora
