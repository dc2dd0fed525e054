#include "app/served_core.h"

#include <spdlog/spdlog.h>

#include "app/build_config.h"
#include "app/headless_facilities.h"
#include "assets/embedded_assets.h"
#include "server/second_screen.h"
#include "storage/data_paths.h"

namespace quilmora {

namespace {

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

}  // namespace

std::variant<std::string, std::string> serve_core(CommandTable& table, const ServeAddress& address,
                                                  std::shared_ptr<EventFanOut> events,
                                                  JsonLineWriter& out) {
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
    if (started.index() == 0) {
        out.publish("serving", {{"url", std::get<0>(started)}});
    }
    return started;
}

}  // namespace quilmora
