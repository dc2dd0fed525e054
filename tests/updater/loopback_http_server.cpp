#include "loopback_http_server.h"

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quilmora::testing {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Sockets in non-blocking mode, polled: the server's thread notices a stop within a poll.
struct LoopbackHttpServer::Sockets {
    asio::io_context io;
    tcp::acceptor acceptor{io};
};

struct LoopbackHttpServer::Client {
    tcp::socket socket;
};

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

bool would_block(const boost::system::error_code& error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

std::optional<std::string> read_head(tcp::socket& client) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || head.size() > 65536) return {};
        char buffer[4096];
        boost::system::error_code error;
        const auto got = client.read_some(asio::buffer(buffer), error);
        if (would_block(error)) {
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        if (error) return {};
        head.append(buffer, got);
    }
    return head;
}

bool send_all(tcp::socket& client, std::string_view bytes) {
    while (!bytes.empty()) {
        boost::system::error_code error;
        const auto sent = client.write_some(asio::buffer(bytes.data(), bytes.size()), error);
        if (would_block(error)) {
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        if (error) return false;
        bytes.remove_prefix(sent);
    }
    return true;
}

ReceivedRequest parse_head(const std::string& head) {
    ReceivedRequest request;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    std::string method;
    first >> method >> request.path;
    while (std::getline(lines, line) && line != "\r") {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (!value.empty() && value.back() == '\r') value.pop_back();
        request.headers[name] = value;
    }
    return request;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : sockets_(std::make_unique<Sockets>()) {
    auto& acceptor = sockets_->acceptor;
    boost::system::error_code error;
    acceptor.open(tcp::v4(), error);
    if (!error) acceptor.bind({asio::ip::address_v4::loopback(), 0}, error);
    if (!error) acceptor.listen(8, error);
    if (!error) acceptor.non_blocking(true, error);
    if (error) throw std::runtime_error("cannot listen on 127.0.0.1: " + error.message());
    port_ = acceptor.local_endpoint().port();
    thread_ = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    thread_.join();
}

std::string LoopbackHttpServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::serve(const std::string& path, ServedResponse response) {
    const std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::end_stall() {
    end_stall_ = true;
}

void LoopbackHttpServer::run() {
    while (!stopping_) {
        Client client{tcp::socket(sockets_->io)};
        boost::system::error_code error;
        sockets_->acceptor.accept(client.socket, error);
        if (error) {
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        client.socket.non_blocking(true, error);
        answer(client);
    }
}

void LoopbackHttpServer::answer(Client& connection) {
    auto& client = connection.socket;
    const auto head = read_head(client);
    if (!head) return;
    auto request = parse_head(*head);
    ServedResponse response{404, "not found", Delivery::whole};
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = routes_.find(request.path); found != routes_.end()) {
            response = found->second;
        }
        requests_.push_back(std::move(request));
    }

    end_stall_ = false;  // before the client can see anything of this answer
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Answer\r\n";
    reply += "Connection: close\r\n";
    if (response.delivery != Delivery::unsized && response.status != 204) {
        reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    reply += "\r\n";
    const bool whole =
        response.delivery == Delivery::whole || response.delivery == Delivery::unsized;
    reply += whole ? response.body : response.body.substr(0, response.body.size() / 2);
    if (!send_all(client, reply) || response.delivery != Delivery::stalled) return;

    // Silent until the client gives up (its end closes) or the server stops or is told to.
    while (!stopping_ && !end_stall_) {
        char byte;
        boost::system::error_code error;
        client.read_some(asio::buffer(&byte, 1), error);
        if (would_block(error)) {
            std::this_thread::sleep_for(kPoll);
            continue;
        }
        if (error) return;
    }
}

}  // namespace quilmora::testing
