/*
 * Builds the parts that the modes share and takes them down in a fixed order. The commands,
 * servers and worker are all wired to the same table, events and queues, which the core owns.
 * `stop` may be called directly and runs again from the destructor, where it then does nothing.
 */
#include "app/core.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "bridge/core_commands.h"

namespace quilmora {

Core::PilotData::PilotData(const std::filesystem::path& folder, const Clock& clock)
    : documents(folder), devices(folder / "devices.json", clock, epoch_milliseconds) {
    loaded = documents.load_all();
    for (const auto& copy : loaded.set_aside) {
        spdlog::warn("stored document {} was damaged ({}) and was kept as {}", copy.key,
                     copy.reason, copy.copy.string());
    }
}

Core::Core(CoreSettings settings) : settings_(std::move(settings)) {
    if (settings_.data_folder) data_.emplace(*settings_.data_folder, clock_);
    add_core_commands(table_, control_, settings_.updates_enabled, settings_.look_up);
}

Core::~Core() {
    stop();
}

Core::PilotData& Core::data() {
    // Reached through `documents`, `loaded` and `add_server`, which therefore throw in a core
    // built without a data folder.
    if (!data_) throw std::logic_error("this core has no data folder");
    return *data_;
}

void Core::use_facilities(std::unique_ptr<HostFacilities> facilities) {
    // Stored first, because the commands are given the object the core owns.
    facilities_ = std::move(facilities);
    add_facility_commands(table_, *facilities_, settings_.version, events_);
}

std::shared_ptr<ServedScreens> Core::add_server() {
    auto server = std::make_shared<ServedScreens>(ServerParts{
        table_, runners(settings_.quick), events_, data().devices, settings_.assets, clock_});
    servers_.push_back(server);
    return server;
}

CallRunners Core::runners(QuickRunner quick) {
    return CallRunners{std::move(quick), background_, lookups_, long_calls_};
}

void Core::start_worker() {
    if (!worker_ && !stopped_) worker_.emplace(control_, events_, settings_.mock_start);
}

void Core::stop() {
    if (stopped_) return;
    // Set before the first step, so `start_worker` can no longer bring up a worker during or after
    // the shutdown.
    stopped_ = true;
    background_.stop();
    for (const auto& server : servers_) server->stop();
    lookups_.stop();
    worker_.reset();
    if (const auto left = long_calls_.leave()) {
        spdlog::info("{} update call(s) still running are not waited for", left);
    }
    if (data_) {
        // The keys returned are those that still could not be written.
        for (const auto& key : data_->documents.write_unsaved()) {
            spdlog::error("quitting with the stored document {} unsaved", key);
        }
    }
}

}  // namespace quilmora
