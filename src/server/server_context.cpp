#include "server/server_context.h"

#include <boost/asio/post.hpp>

namespace quilmora {

ServerContext::ServerContext(boost::asio::io_context& io, const CommandTable& table,
                             BackgroundQueue& background, QuickRunner run_quick,
                             std::shared_ptr<EventFanOut> events, DeviceBook& devices,
                             std::span<const EmbeddedAsset> assets)
    : table(table),
      background(background),
      run_quick(std::move(run_quick)),
      events(std::move(events)),
      devices(devices),
      assets(assets),
      io_(&io) {}

void ServerContext::post(std::function<void()> task) {
    const std::lock_guard lock(post_mutex_);
    if (io_) boost::asio::post(*io_, std::move(task));
}

void ServerContext::stop_posting() {
    const std::lock_guard lock(post_mutex_);
    io_ = nullptr;
}

}  // namespace quilmora
