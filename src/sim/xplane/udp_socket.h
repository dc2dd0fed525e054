#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quilmora {

// A UDP socket for talking to a simulator on one host, on a port the system picks. It binds to
// the loopback interface when the host is on this computer and to every interface otherwise, so
// that replies from the LAN arrive. Every call returns at once; closing happens on destruction.
class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    // Sends one datagram to the simulator's host at `port`; false when it did not go out.
    virtual bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) = 0;
    // Receives the next waiting datagram from the simulator's host (any port: X-Plane answers
    // from its own sending port) into `buffer` and returns its length (cut to the buffer);
    // nothing when none is waiting or the receive failed. Datagrams from other hosts are
    // dropped unread, a bounded number per call.
    virtual std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) = 0;
};

using UdpSocketOpener = std::function<std::unique_ptr<UdpSocket>()>;

// The platform's non-blocking socket for `host`, a numeric IPv4 or IPv6 address; null when it
// cannot be opened.
std::unique_ptr<UdpSocket> open_udp_socket(const std::string& host);

}  // namespace quilmora
