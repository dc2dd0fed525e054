#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/winsock.h"
#include "sim/xplane/socket_address.h"
#include "sim/xplane/udp_socket.h"

// Winsock's switch for the reset reports that follow a send to a closed port.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace quilmora {
namespace {

constexpr int kMaxForeignDatagramsPerReceive = 64;

class WinsockUdpSocket final : public UdpSocket {
public:
    WinsockUdpSocket(SOCKET socket, sockaddr_storage peer) : socket_(socket), peer_(peer) {}
    ~WinsockUdpSocket() override { ::closesocket(socket_); }
    WinsockUdpSocket(const WinsockUdpSocket&) = delete;
    WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_storage to = with_port(peer_, port);
        const int sent = ::sendto(socket_, reinterpret_cast<const char*>(datagram.data()),
                                  static_cast<int>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), address_size(to));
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
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), address_size(local)) != 0 ||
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
