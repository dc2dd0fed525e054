#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "server/server_context.h"

namespace quilmora {

// What the server serves and with whom it shares the bridge.
struct ServerParts {
    const CommandTable& table;
    CallRunners runners;  // whose queues must outlive the server's last call
    std::shared_ptr<EventFanOut> events;
    DeviceBook& devices;
    std::span<const EmbeddedAsset> assets;
    const Clock& clock;  // for the refusals' log
    ServerDeadlines deadlines = {};
};

// The interface and the bridge over HTTP and one WebSocket, on a thread of its own. It can be
// started and stopped again as the pilot turns the second screen on and off.
class ScreenServer {
public:
    explicit ScreenServer(ServerParts parts);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    // Listens on `host` (an address literal) and `port` (0: any free one). The port, or why not.
    std::variant<std::uint16_t, std::string> start(const std::string& host, std::uint16_t port);
    void stop();
    std::optional<std::uint16_t> port() const;
    // Closes the screens of a device whose pairing was revoked, at once.
    void close_device(const std::string& id);
    // Called on the server's thread after a device paired, or a pairing code was spent or
    // retired.
    void on_pairings_changed(std::function<void()> listener);

private:
    void accept();
    void admit(boost::asio::ip::tcp::socket socket);
    void run_on_server(std::function<void()> task);

    ServerParts parts_;
    std::function<void()> pairings_changed_ = [] {};
    boost::asio::io_context io_;
    std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
    std::shared_ptr<ServerContext> context_;
    std::thread thread_;
    std::future<void> finished_;
};

}  // namespace quilmora
