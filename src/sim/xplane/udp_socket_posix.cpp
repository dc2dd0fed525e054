#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "sim/xplane/udp_socket.h"

namespace quilmora {
namespace {

constexpr int kMaxForeignDatagramsPerReceive = 64;

// The simulator's host as a socket address (port 0), or nothing when it is no numeric address.
std::optional<sockaddr_storage> host_address(const std::string& host) {
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        return address;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        return address;
    }
    return std::nullopt;
}

bool is_loopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
}

// Where to bind: the loopback interface for a host on this computer, every interface otherwise.
sockaddr_storage local_address(const sockaddr_storage& peer) {
    sockaddr_storage local{};
    local.ss_family = peer.ss_family;
    if (peer.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in&>(local).sin_addr.s_addr =
            htonl(is_loopback(peer) ? INADDR_LOOPBACK : INADDR_ANY);
    } else {
        reinterpret_cast<sockaddr_in6&>(local).sin6_addr =
            is_loopback(peer) ? in6addr_loopback : in6addr_any;
    }
    return local;
}

socklen_t size_of(const sockaddr_storage& address) {
    return address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

bool same_host(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
}

class PosixUdpSocket final : public UdpSocket {
public:
    PosixUdpSocket(int fd, sockaddr_storage peer) : fd_(fd), peer_(peer) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        sockaddr_storage to = peer_;
        if (to.ss_family == AF_INET) {
            reinterpret_cast<sockaddr_in&>(to).sin_port = htons(port);
        } else {
            reinterpret_cast<sockaddr_in6&>(to).sin6_port = htons(port);
        }
        const ssize_t sent =
            ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), size_of(to));
        return sent == static_cast<ssize_t>(datagram.size());
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        for (int dropped = 0; dropped < kMaxForeignDatagramsPerReceive; ++dropped) {
            sockaddr_storage from{};
            socklen_t from_size = sizeof from;
            // MSG_DONTWAIT keeps this from waiting even if O_NONBLOCK could not be set.
            const ssize_t length = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                              reinterpret_cast<sockaddr*>(&from), &from_size);
            if (length < 0) return std::nullopt;
            if (same_host(from, peer_)) return static_cast<std::size_t>(length);
        }
        return std::nullopt;
    }

private:
    int fd_;
    sockaddr_storage peer_;
};

}  // namespace

std::unique_ptr<UdpSocket> open_udp_socket(const std::string& host) {
    const auto peer = host_address(host);
    if (!peer) return nullptr;
    const int fd = ::socket(peer->ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    const sockaddr_storage local = local_address(*peer);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), size_of(local)) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return std::make_unique<PosixUdpSocket>(fd, *peer);
}

}  // namespace quilmora
