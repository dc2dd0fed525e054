#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quilmora {

// An IPv4 UDP socket bound to the loopback address on a port the system picks. Every call
// returns at once; closing happens on destruction.
class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    // Sends one datagram to 127.0.0.1:`port`; false when it did not go out.
    virtual bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) = 0;
    // Receives the next waiting datagram from the simulator's host (any port: X-Plane answers
    // from its own sending port) into `buffer` and returns its length (cut to the buffer);
    // nothing when none is waiting or the receive failed. Datagrams from other hosts are
    // dropped unread, a bounded number per call.
    virtual std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) = 0;
};

using UdpSocketOpener = std::function<std::unique_ptr<UdpSocket>()>;

// The platform's socket, bound to 127.0.0.1 port 0 and non-blocking; null when it cannot be
// opened.
std::unique_ptr<UdpSocket> open_loopback_udp_socket();

}  // namespace quilmora
