#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#include "sim/xplane/udp_socket.h"

// Winsock's switch for the reset reports that follow a send to a closed port.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace quilmora {
namespace {

constexpr int kMaxForeignDatagramsPerReceive = 64;

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

class WinsockUdpSocket final : public UdpSocket {
public:
    explicit WinsockUdpSocket(SOCKET socket) : socket_(socket) {}
    ~WinsockUdpSocket() override { ::closesocket(socket_); }
    WinsockUdpSocket(const WinsockUdpSocket&) = delete;
    WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_in to = loopback_address(port);
        const int sent = ::sendto(socket_, reinterpret_cast<const char*>(datagram.data()),
                                  static_cast<int>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return sent == static_cast<int>(datagram.size());
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        for (int dropped = 0; dropped < kMaxForeignDatagramsPerReceive; ++dropped) {
            sockaddr_in from{};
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
            if (from.sin_family == AF_INET && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
                return static_cast<std::size_t>(length);
            }
        }
        return std::nullopt;
    }

private:
    SOCKET socket_;
};

bool winsock_started() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

bool bind_to_any_loopback_port(SOCKET socket) {
    const sockaddr_in any_port = loopback_address(0);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&any_port), sizeof any_port) == 0;
}

}  // namespace

std::unique_ptr<UdpSocket> open_loopback_udp_socket() {
    if (!winsock_started()) return nullptr;
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) return nullptr;
    const bool bound = bind_to_any_loopback_port(socket);
    // Winsock has no per-call non-blocking flag, so a socket that stays blocking would stall
    // the worker: refuse it instead.
    u_long non_blocking = 1;
    if (!bound || ::ioctlsocket(socket, FIONBIO, &non_blocking) != 0) {
        ::closesocket(socket);
        return nullptr;
    }
    // Ask for no reset reports at all; receive() copes with any that still arrive.
    BOOL report_resets = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0,
               &returned, nullptr, nullptr);
    return std::make_unique<WinsockUdpSocket>(socket);
}

}  // namespace quilmora

#endif  // _WIN32
