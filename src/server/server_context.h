#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "assets/embedded_assets.h"
#include "bridge/command_table.h"
#include "bridge/dispatch.h"
#include "bridge/event_fan_out.h"
#include "server/device_book.h"
#include "server/refusal_log.h"

namespace quilmora {

class HttpSession;
class SocketSession;

// How much one screen may cost the server.
inline constexpr std::size_t kMaxFrameBytes = 1u << 20;
inline constexpr std::size_t kMaxUnsentBytes = 4u << 20;
inline constexpr std::size_t kMaxUnansweredCalls = 4;
inline constexpr std::size_t kMaxScreens = 32;
inline constexpr std::size_t kMaxScreensPerDevice = 4;
inline constexpr std::size_t kMaxHttpConnections = 64;
// A browser opens six connections to a host at most; this leaves room for three browsers on one
// computer (the desktop's own window among them) and still keeps most of the server for others.
inline constexpr std::size_t kMaxConnectionsPerAddress = 20;

// How long a connection may take to send a request's headers, counted from when it was opened
// or from its previous answer; a connection that waits longer is closed.
struct ServerDeadlines {
    std::chrono::milliseconds request = std::chrono::seconds(10);
};

// What the server's sessions share. Everything but `post` is used on the server's thread only.
class ServerContext {
public:
    ServerContext(boost::asio::io_context& io, const CommandTable& table, CallRunners runners,
                  std::shared_ptr<EventFanOut> events, DeviceBook& devices,
                  std::span<const EmbeddedAsset> assets, const Clock& clock);

    // Runs `task` on the server's thread, from any thread; dropped once the server has stopped.
    void post(std::function<void()> task);
    void stop_posting();

    const CommandTable& table;
    // Where the screens' calls run; the quick ones on the window's main thread when there is a
    // window, since such commands may touch it.
    CallRunners runners;
    std::shared_ptr<EventFanOut> events;
    DeviceBook& devices;
    std::span<const EmbeddedAsset> assets;
    // After a device paired, or a pairing code was spent or retired.
    std::function<void()> pairings_changed = [] {};
    std::uint16_t port = 0;
    ServerDeadlines deadlines;
    RefusalLog refusals;

    std::map<const HttpSession*, std::weak_ptr<HttpSession>> connections;
    std::map<std::string, std::size_t, std::less<>> connections_by_address;
    std::map<const SocketSession*, std::weak_ptr<SocketSession>> screens;

    std::size_t screens_of(const std::string& device_id) const;

private:
    std::mutex post_mutex_;
    boost::asio::io_context* io_;
};

}  // namespace quilmora
