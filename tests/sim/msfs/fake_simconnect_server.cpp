#include "fake_simconnect_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace quilmora::testing {
namespace {

constexpr std::size_t kClientHeader = 16;
constexpr std::uint32_t kClientMark = 0xF0000000u;
constexpr std::uint32_t kTypeOpen = 0x01;
constexpr std::uint32_t kTypeRequestDataOnSimObject = 0x0E;
constexpr std::uint32_t kPeriodSecond = 4;
constexpr std::uint32_t kRecvException = 1;
constexpr std::uint32_t kRecvOpen = 2;
constexpr std::uint32_t kRecvQuit = 3;
constexpr std::uint32_t kRecvSimObjectData = 8;
constexpr std::size_t kOpenMessageSize = 12 + 256 + 10 * 4;
constexpr std::size_t kDataFields = 40;

std::uint32_t word_at(const std::vector<std::byte>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | std::to_integer<std::uint32_t>(bytes.at(offset + i));
    }
    return value;
}

void put_word(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
}

}  // namespace

std::uint32_t ClientMessage::word(std::size_t offset) const {
    return word_at(bytes, offset);
}

std::string ClientMessage::text(std::size_t offset, std::size_t width) const {
    std::string text;
    for (std::size_t i = offset; i < offset + width && i < bytes.size(); ++i) {
        if (bytes[i] == std::byte{0}) break;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

FakeSimConnectServer::FakeSimConnectServer(std::uint32_t protocol, const char* address)
    : protocol_(protocol) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    const bool is_v6 = ::inet_pton(AF_INET6, address, &v6.sin6_addr) == 1;
    if (!is_v6 && ::inet_pton(AF_INET, address, &v4.sin_addr) != 1) {
        throw std::invalid_argument("not an address literal");
    }
    auto* bound = is_v6 ? reinterpret_cast<sockaddr*>(&v6) : reinterpret_cast<sockaddr*>(&v4);
    socklen_t size = is_v6 ? sizeof v6 : sizeof v4;
    listen_fd_ = ::socket(is_v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || ::bind(listen_fd_, bound, size) != 0 || ::listen(listen_fd_, 8) != 0 ||
        ::getsockname(listen_fd_, bound, &size) != 0 || ::pipe(wake_) != 0) {
        throw std::runtime_error("the fake SimConnect server cannot listen");
    }
    port_ = ntohs(is_v6 ? v6.sin6_port : v4.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeSimConnectServer::~FakeSimConnectServer() {
    {
        std::lock_guard lock(mutex_);
        // Unblocks a flood that is waiting for a client that no longer reads.
        for (const Peer& peer : peers_) ::shutdown(peer.fd, SHUT_RDWR);
    }
    if (::write(wake_[1], "x", 1) != 1) std::terminate();
    thread_.join();
    if (flood_.joinable()) flood_.join();
    for (const Peer& peer : peers_) ::close(peer.fd);
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<ClientMessage> FakeSimConnectServer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<ClientMessage> FakeSimConnectServer::messages_of(int connection) const {
    std::vector<ClientMessage> found;
    for (ClientMessage& message : messages()) {
        if (message.connection == connection) found.push_back(std::move(message));
    }
    return found;
}

int FakeSimConnectServer::connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(peers_.size());
}

bool FakeSimConnectServer::closed(int connection) const {
    std::lock_guard lock(mutex_);
    for (const Peer& peer : peers_) {
        if (peer.number == connection) return peer.closed;
    }
    return false;
}

bool FakeSimConnectServer::send_data(const std::array<double, 17>& values) {
    int fd = -1;
    std::vector<std::byte> bytes = data_message(values);
    {
        std::lock_guard lock(mutex_);
        if (peers_.empty() || !peers_.back().requested) return false;
        fd = peers_.back().fd;
        put_word(bytes, 12, peers_.back().request_id);
        put_word(bytes, 20, peers_.back().define_id);
    }
    send_to(fd, bytes);
    return true;
}

void FakeSimConnectServer::send_quit() {
    send_raw(message(kRecvQuit, 12));
}

void FakeSimConnectServer::send_exception() {
    std::vector<std::byte> bytes = message(kRecvException, 24);
    put_word(bytes, 12, 1);  // SIMCONNECT_EXCEPTION_ERROR
    send_raw(bytes);
}

void FakeSimConnectServer::send_raw(const std::vector<std::byte>& bytes) {
    send_to(newest_fd(), bytes);
}

void FakeSimConnectServer::hang_up() {
    ::shutdown(newest_fd(), SHUT_RDWR);
}

void FakeSimConnectServer::start_flood(int count) {
    const int fd = newest_fd();
    flood_ = std::thread([this, fd, count] {
        std::array<double, 17> values{};
        for (int i = 0; i < count; ++i) {
            values[8] = i;
            const std::vector<std::byte> bytes = data_message(values);
            std::lock_guard lock(send_mutex_);
            if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(bytes.size())) {
                return;
            }
        }
    });
}

std::vector<std::byte> FakeSimConnectServer::message(std::uint32_t id, std::size_t size) const {
    std::vector<std::byte> bytes(std::max<std::size_t>(size, 12));
    put_word(bytes, 0, static_cast<std::uint32_t>(size));
    put_word(bytes, 4, protocol_);
    put_word(bytes, 8, id);
    bytes.resize(size);
    return bytes;
}

std::vector<std::byte> FakeSimConnectServer::data_message(
    const std::array<double, 17>& values) const {
    std::vector<std::byte> bytes = message(kRecvSimObjectData, kDataFields + sizeof values);
    put_word(bytes, 16, 1);   // the user's aircraft
    put_word(bytes, 28, 1);   // entry 1
    put_word(bytes, 32, 1);   // of 1
    put_word(bytes, 36, 17);  // values
    std::memcpy(bytes.data() + kDataFields, values.data(), sizeof values);
    return bytes;
}

void FakeSimConnectServer::serve() {
    for (;;) {
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            for (const Peer& peer : peers_) {
                if (!peer.closed) watched.push_back({peer.fd, POLLIN, 0});
            }
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) return;
        if (watched[1].revents != 0) accept_peer();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            for (Peer& peer : peers_) {
                if (peer.fd == watched[i].fd) read_peer(peer);
            }
        }
    }
}

void FakeSimConnectServer::accept_peer() {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    Peer& peer = peers_.emplace_back();
    peer.fd = fd;
    peer.number = static_cast<int>(peers_.size());
}

void FakeSimConnectServer::read_peer(Peer& peer) {
    std::byte chunk[65536];
    const ssize_t length = ::recv(peer.fd, chunk, sizeof chunk, 0);
    if (length <= 0) {
        std::lock_guard lock(mutex_);
        peer.closed = true;
        return;
    }
    peer.pending.insert(peer.pending.end(), chunk, chunk + length);
    while (peer.pending.size() >= kClientHeader) {
        const std::uint32_t size = word_at(peer.pending, 0);
        if (size < kClientHeader) {
            peer.pending.clear();  // not a client of this protocol: nothing more to record
            return;
        }
        if (peer.pending.size() < size) return;
        ClientMessage message;
        message.connection = peer.number;
        message.bytes.assign(peer.pending.begin(), peer.pending.begin() + size);
        peer.pending.erase(peer.pending.begin(), peer.pending.begin() + size);
        message.size = size;
        message.protocol = message.word(4);
        message.type = message.word(8) & ~kClientMark;
        message.send_id = message.word(12);
        handle(peer, std::move(message));
    }
}

void FakeSimConnectServer::handle(Peer& peer, ClientMessage received) {
    const std::uint32_t type = received.type;
    {
        std::lock_guard lock(mutex_);
        if (type == kTypeRequestDataOnSimObject && received.size >= kClientHeader + 16) {
            peer.requested = received.word(28) == kPeriodSecond;
            peer.request_id = received.word(16);
            peer.define_id = received.word(20);
        }
        messages_.push_back(std::move(received));
    }
    if (type == kTypeOpen) {
        std::vector<std::byte> open = message(kRecvOpen, kOpenMessageSize);
        const std::string name = "Fake simulator";
        std::memcpy(open.data() + 12, name.data(), name.size());
        send_to(peer.fd, open);
    }
}

void FakeSimConnectServer::send_to(int fd, const std::vector<std::byte>& bytes) {
    std::lock_guard lock(send_mutex_);
    if (fd >= 0) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

int FakeSimConnectServer::newest_fd() const {
    std::lock_guard lock(mutex_);
    return peers_.empty() ? -1 : peers_.back().fd;
}

}  // namespace quilmora::testing
