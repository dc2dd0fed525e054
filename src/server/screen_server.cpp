/*
 * Runs the listening socket and its sessions on one thread that start creates and stop joins; a
 * joinable thread_ is what counts as running. Accepted sockets pass the connection limits in admit
 * and become HttpSessions that share one ServerContext, made anew at each start. The context's
 * lists belong to the server's thread, so calls from outside reach them through run_on_server,
 * which posts a task and waits for it.
 */
#include "server/screen_server.h"

#include <spdlog/spdlog.h>

#include <boost/asio/post.hpp>
#include <future>

#include "server/http_session.h"
#include "server/socket_session.h"

namespace quilmora {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

ScreenServer::ScreenServer(ServerParts parts) : parts_(std::move(parts)) {}

// Destroying a thread that is still joinable would end the program, so the server is stopped
// first.
ScreenServer::~ScreenServer() {
    stop();
}

std::variant<std::uint16_t, std::string> ScreenServer::start(const std::string& host,
                                                             std::uint16_t port) {
    stop();
    boost::system::error_code error;
    const auto address = asio::ip::make_address(host, error);
    if (error) return "\"" + host + "\" is not an address";
    const tcp::endpoint endpoint(address, port);
    tcp::acceptor acceptor(io_);
    // Each step returns its error code and the chain ends at the first failure, so the message
    // below tells of that step. A failed acceptor stays local and closes itself, leaving acceptor_
    // empty.
    if (!acceptor.open(endpoint.protocol(), error) &&
        !acceptor.set_option(tcp::acceptor::reuse_address(true), error) &&
        !acceptor.bind(endpoint, error) &&
        !acceptor.listen(asio::socket_base::max_listen_connections, error)) {
        acceptor_.emplace(std::move(acceptor));
    } else {
        return "cannot listen on " + host + ":" + std::to_string(port) + ": " + error.message();
    }
    context_ = std::make_shared<ServerContext>(io_, parts_.table, parts_.runners, parts_.events,
                                               parts_.devices, parts_.assets, parts_.clock);
    context_->deadlines = parts_.deadlines;
    // Read back from the socket, since a requested port of 0 lets the system choose one.
    context_->port = acceptor_->local_endpoint().port();
    // Looks the listener up at each call instead of copying it here.
    context_->pairings_changed = [this] { pairings_changed_(); };
    accept();
    // The loop ended with the previous stop, and run would return at once without this. The first
    // accept is already pending, so the new loop has work to wait for.
    io_.restart();
    std::promise<void> finished;
    finished_ = finished.get_future();
    // A thread cannot be joined with a time limit, so the promise tells stop when the loop has
    // ended.
    thread_ = std::thread([this, finished = std::move(finished)]() mutable {
        io_.run();
        finished.set_value();
    });
    spdlog::info("serving the second screen on {}:{}", host, context_->port);
    return context_->port;
}

void ScreenServer::accept() {
    acceptor_->async_accept(io_, [this](boost::system::error_code error, tcp::socket socket) {
        // Closing the acceptor ends the chain here; after other errors the next accept is still
        // started.
        if (error == asio::error::operation_aborted || !acceptor_->is_open()) return;
        if (!error) admit(std::move(socket));
        accept();
    });
}

// Each address gets a share of the connections, so one peer that holds many open cannot keep
// the others out.
void ScreenServer::admit(tcp::socket socket) {
    boost::system::error_code error;
    const auto address = socket.remote_endpoint(error).address().to_string();
    if (error) return;
    const auto held = context_->connections_by_address.find(address);
    const bool over_share =
        held != context_->connections_by_address.end() && held->second >= kMaxConnectionsPerAddress;
    // An address that holds 20 connections is refused its 21st even while the total is below 64.
    // Returning destroys the socket, which closes it.
    if (over_share || context_->connections.size() >= kMaxHttpConnections) {
        context_->refusals.refused(
            address, over_share ? "too many connections from it" : "too many connections open");
        return;
    }
    std::make_shared<HttpSession>(std::move(socket), context_, address)->start();
}

// The task may refer to the caller's locals because the caller waits until it has run. Calling
// this on the server's thread would block the very loop that must run the task.
void ScreenServer::run_on_server(std::function<void()> task) {
    if (!thread_.joinable()) return;
    std::promise<void> done;
    asio::post(io_, [&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void ScreenServer::stop() {
    if (!thread_.joinable()) return;
    run_on_server([this] {
        boost::system::error_code ignored;
        acceptor_->close(ignored);
        // Copied first: a session that ends takes itself off its list.
        for (const auto& [_, weak] : std::map(context_->screens)) {
            if (auto screen = weak.lock()) screen->abandon();
        }
        for (const auto& [_, weak] : std::map(context_->connections)) {
            if (auto connection = weak.lock()) connection->abandon();
        }
    });
    // Every socket is closed, so the loop runs out of work; a timer that would keep it waiting
    // is not waited for.
    if (finished_.wait_for(std::chrono::seconds(2)) != std::future_status::ready) io_.stop();
    // Only after the join can no session code be running, so the context is cut off from the loop
    // and the acceptor dropped after it. Anyone still holding the context can then call post
    // without effect.
    thread_.join();
    context_->stop_posting();
    acceptor_.reset();
    spdlog::info("stopped serving the second screen");
}

std::optional<std::uint16_t> ScreenServer::port() const {
    return thread_.joinable() ? std::optional(context_->port) : std::nullopt;
}

// Returns once the closing has been started on the server's thread; does nothing while the server
// is off.
void ScreenServer::close_device(const std::string& id) {
    run_on_server([this, &id] {
        // Copied first: closing a screen takes it off the list.
        for (const auto& [_, weak] : std::map(context_->screens)) {
            auto screen = weak.lock();
            if (screen && screen->device_id() == id) {
                screen->close(boost::beast::websocket::close_code::policy_error,
                              "This device's pairing was revoked");
            }
        }
    });
}

// The server's thread reads the listener without a lock, so it must be set before start.
void ScreenServer::on_pairings_changed(std::function<void()> listener) {
    pairings_changed_ = std::move(listener);
}

}  // namespace quilmora
