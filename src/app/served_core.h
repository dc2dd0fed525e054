#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/start_options.h"
#include "bridge/background_queue.h"
#include "bridge/event_fan_out.h"
#include "server/bridge_server.h"
#include "server/device_book.h"
#include "sim/clock.h"
#include "storage/stored_documents.h"

namespace quilmora {

// What serving needs beyond the link: the stored documents, loaded once (damaged ones moved
// aside and logged), the paired devices and the queue of the blocking commands.
struct ServedCore {
    explicit ServedCore(const std::filesystem::path& folder);

    // The parts of a server that shares `table` and `events` with the others.
    ServerParts server_parts(const CommandTable& table, std::shared_ptr<EventFanOut> events);

    StoredDocuments documents;
    std::vector<SetAsideCopy> set_aside;  // what the load moved aside
    SteadyClock clock;
    DeviceBook devices;
    BackgroundQueue queue;
};

// The served core of this user's data folder, made on first use on the main thread; it lives
// until the process ends.
ServedCore& served_core();
// The program is quitting: a document the disk refused is tried once more, when a served core
// was made.
void save_served_documents_before_quitting();

// Adds the stored documents and the second screen's commands to `table` and serves the
// interface at `address`; prints {"event":"serving","payload":{"url"}} to `out` once listening.
// The URL it serves at, or why it cannot.
std::variant<std::string, std::string> serve_core(CommandTable& table, const ServeAddress& address,
                                                  std::shared_ptr<EventFanOut> events,
                                                  JsonLineWriter& out);

}  // namespace quilmora
