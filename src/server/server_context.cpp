/*
 * Holds what the sessions share and gives other threads a way onto the server's thread. Sessions
 * are listed by weak pointers, so the lists do not keep them alive.
 */
#include "server/server_context.h"

#include <boost/asio/post.hpp>

#include "server/socket_session.h"

namespace quilmora {

// The port, deadlines and pairing listener are not set here: ScreenServer::start fills them in
// before its thread runs.
ServerContext::ServerContext(boost::asio::io_context& io, const CommandTable& table,
                             CallRunners runners, std::shared_ptr<EventFanOut> events,
                             DeviceBook& devices, std::span<const EmbeddedAsset> assets,
                             const Clock& clock)
    : table(table),
      runners(std::move(runners)),
      events(std::move(events)),
      devices(devices),
      assets(assets),
      refusals(clock),
      io_(&io) {}

void ServerContext::post(std::function<void()> task) {
    // Held across the post, so stop_posting cannot return while another thread is still using the
    // loop. Posting never runs the task in place, so a task may itself call post.
    const std::lock_guard lock(post_mutex_);
    if (io_) boost::asio::post(*io_, std::move(task));
}

void ServerContext::stop_posting() {
    const std::lock_guard lock(post_mutex_);
    io_ = nullptr;
}

}  // namespace quilmora

namespace quilmora {

std::size_t ServerContext::screens_of(const std::string& device_id) const {
    std::size_t count = 0;
    for (const auto& [_, weak] : screens) {
        const auto screen = weak.lock();
        // A session that has already ended no longer locks and is not counted.
        if (screen && screen->device_id() == device_id) ++count;
    }
    return count;
}

}  // namespace quilmora
