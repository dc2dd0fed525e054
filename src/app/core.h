#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "base/clock.h"
#include "bridge/background_queue.h"
#include "bridge/command_table.h"
#include "bridge/dispatch.h"
#include "bridge/event_fan_out.h"
#include "bridge/facility_commands.h"
#include "server/device_book.h"
#include "server/served_screens.h"
#include "sim/host_lookup.h"
#include "sim/sim_control.h"
#include "sim/worker.h"
#include "storage/stored_documents.h"

namespace quilmora {

struct CoreSettings {
    // The pilot's data folder, with the stored documents and the paired devices. None for the
    // simulator link alone, which reads and writes nothing there.
    std::optional<std::filesystem::path> data_folder;
    bool updates_enabled = false;
    std::string version = {};                    // as the facility commands tell it
    std::span<const EmbeddedAsset> assets = {};  // what the servers serve
    // Where the servers run the calls their table runs on the caller's thread: the window's main
    // thread when there is a window, since such calls may touch it.
    QuickRunner quick = run_at_once;
    HostLookup look_up = look_up_host;
    // Where the mock's cycle begins (the end-to-end tests skip ahead to a step of its flight).
    std::chrono::nanoseconds mock_start = {};
};

// The one owner of the core's parts, built the same way by every mode: the simulator link and
// its worker, the command table with the simulator commands, the events to every page, the
// pilot's stored documents (loaded once, damaged ones moved aside and logged) and paired
// devices, the queues the calls run on, and the servers. A mode adds its own commands to the
// table and its facilities, then starts the worker once a page listens.
class Core {
public:
    explicit Core(CoreSettings settings);
    ~Core();  // stop()
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    CommandTable& commands() { return table_; }
    const std::shared_ptr<SimControl>& control() const { return control_; }
    const std::shared_ptr<EventFanOut>& events() const { return events_; }

    // With a data folder only.
    StoredDocuments& documents() { return data().documents; }
    // The documents as loaded at start; the window takes their texts for its first page.
    LoadedDocuments& loaded() { return data().loaded; }

    // Adds the page's facility and storage commands over `facilities`, which the core keeps.
    void use_facilities(std::unique_ptr<HostFacilities> facilities);
    // A server of the interface on the core's table, queues and events, with the paired
    // devices; it serves once started. With a data folder only.
    std::shared_ptr<ServedScreens> add_server();
    // Where a transport's calls run; `quick` is its own main thread's runner.
    CallRunners runners(QuickRunner quick = run_at_once);
    // Once; later calls do nothing.
    void start_worker();

    // Ends in order; once is enough, again does nothing. The queue takes no more calls and runs
    // the writes already queued; then the servers stop (the queue's thread is the one that starts
    // and stops them for the page, so none starts again); lookups end, the worker is joined,
    // long calls that have ended are joined, and a document the disk refused is tried once more.
    void stop();

private:
    // The pilot's own callers alone set addresses, one at a time.
    static constexpr std::size_t kLookupQueueCapacity = 16;

    struct PilotData {
        PilotData(const std::filesystem::path& folder, const Clock& clock);
        StoredDocuments documents;
        LoadedDocuments loaded;
        DeviceBook devices;
    };
    PilotData& data();

    CoreSettings settings_;
    SteadyClock clock_;
    std::shared_ptr<SimControl> control_ = std::make_shared<SimControl>();
    std::shared_ptr<EventFanOut> events_ = std::make_shared<EventFanOut>();
    std::optional<PilotData> data_;
    std::unique_ptr<HostFacilities> facilities_;
    CommandTable table_;
    // Below the table and what its commands use, so they stop before those go.
    LongCalls long_calls_;
    BackgroundQueue lookups_{kLookupQueueCapacity};
    BackgroundQueue background_;
    std::vector<std::shared_ptr<ServedScreens>> servers_;
    std::optional<WorkerThread> worker_;
    bool stopped_ = false;
};

}  // namespace quilmora
