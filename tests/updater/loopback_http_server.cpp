#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quilmora::testing {
namespace {

constexpr int kPollMs = 20;

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::optional<std::string> read_head(int fd) {
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || head.size() > 65536) return {};
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        char buffer[4096];
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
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

LoopbackHttpServer::LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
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
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        answer(client);
        ::close(client);
    }
}

void LoopbackHttpServer::answer(int client) {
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
        pollfd ready{client, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) continue;
        char byte;
        if (::recv(client, &byte, 1, 0) <= 0) return;
    }
}

}  // namespace quilmora::testing
