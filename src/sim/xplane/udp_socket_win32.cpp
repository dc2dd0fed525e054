#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "sim/xplane/udp_socket.h"

// Winsock's switch for the reset reports that follow a send to a closed port.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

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

int size_of(const sockaddr_storage& address) {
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

class WinsockUdpSocket final : public UdpSocket {
public:
    WinsockUdpSocket(SOCKET socket, sockaddr_storage peer) : socket_(socket), peer_(peer) {}
    ~WinsockUdpSocket() override { ::closesocket(socket_); }
    WinsockUdpSocket(const WinsockUdpSocket&) = delete;
    WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        sockaddr_storage to = peer_;
        if (to.ss_family == AF_INET) {
            reinterpret_cast<sockaddr_in&>(to).sin_port = htons(port);
        } else {
            reinterpret_cast<sockaddr_in6&>(to).sin6_port = htons(port);
        }
        const int sent = ::sendto(socket_, reinterpret_cast<const char*>(datagram.data()),
                                  static_cast<int>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), size_of(to));
        return sent == static_cast<int>(datagram.size());
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        for (int dropped = 0; dropped < kMaxForeignDatagramsPerReceive; ++dropped) {
            sockaddr_storage from{};
            int from_size = sizeof from;
            int length = ::recvfrom(socket_, reinterpret_cast<char*>(buffer.data()),
                                    static_cast<int>(buffer.size()), 0,
                                    reinterpret_cast<sockaddr*>(&from), &from_size);
            // An oversized datagram arrives cut to the buffer, as it does on POSIX systems.
            if (length < 0 && ::WSAGetLastError() == WSAEMSGSIZE) {
                length = static_cast<int>(buffer.size());
            }
            // WSAECONNRESET reports an earlier send that found nobody on the port: no datagram
            // waits, and the socket stays usable.
            if (length < 0) return std::nullopt;
            if (same_host(from, peer_)) return static_cast<std::size_t>(length);
        }
        return std::nullopt;
    }

private:
    SOCKET socket_;
    sockaddr_storage peer_;
};

bool winsock_started() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

std::unique_ptr<UdpSocket> open_udp_socket(const std::string& host) {
    if (!winsock_started()) return nullptr;
    const auto peer = host_address(host);
    if (!peer) return nullptr;
    const SOCKET socket = ::socket(peer->ss_family, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) return nullptr;
    const sockaddr_storage local = local_address(*peer);
    // Winsock has no per-call non-blocking flag, so a socket that stays blocking would stall
    // the worker: refuse it instead.
    u_long non_blocking = 1;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), size_of(local)) != 0 ||
        ::ioctlsocket(socket, FIONBIO, &non_blocking) != 0) {
        ::closesocket(socket);
        return nullptr;
    }
    // Ask for no reset reports at all; receive() copes with any that still arrive.
    BOOL report_resets = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0,
               &returned, nullptr, nullptr);
    return std::make_unique<WinsockUdpSocket>(socket, *peer);
}

}  // namespace quilmora

#endif  // _WIN32
