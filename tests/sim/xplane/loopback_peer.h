#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quilmora::testing {

struct Datagram {
    std::uint32_t from_address = 0;  // host order
    std::uint16_t from_port = 0;
    std::vector<std::uint8_t> bytes;
};

// A UDP socket on 127.0.0.1 standing in for X-Plane. Replies go out from a second socket, as
// X-Plane answers from its own sending port rather than the one it listens on.
class LoopbackPeer {
public:
    // Port 0 picks a free one; nothing when the port cannot be bound. Another loopback host
    // ("127.0.0.2") plays a simulator on another machine.
    static std::optional<LoopbackPeer> bind(std::uint16_t port = 0, const char* host = "127.0.0.1");
    LoopbackPeer(LoopbackPeer&& other) noexcept;
    LoopbackPeer& operator=(LoopbackPeer&&) = delete;
    ~LoopbackPeer();

    std::uint16_t port() const { return port_; }
    std::uint16_t reply_port() const { return reply_port_; }

    // Everything that arrived before this call: a marker sent to ourselves closes the list.
    std::vector<Datagram> received();

    void send_to(std::uint16_t port, std::span<const std::uint8_t> bytes) const;

private:
    struct Sockets;  // Asio's, so that the peer runs wherever the program does
    explicit LoopbackPeer(std::unique_ptr<Sockets> sockets);
    std::optional<Datagram> receive(std::chrono::milliseconds timeout);

    std::unique_ptr<Sockets> sockets_;
    std::uint16_t port_ = 0;
    std::uint16_t reply_port_ = 0;
};

// Sends one datagram to 127.0.0.1:`port` from another loopback host ("127.0.0.2"), as a
// program on another machine would.
void send_from_host(const char* host, std::uint16_t port, std::span<const std::uint8_t> bytes);

// A reply datagram: "RREF", a separator byte, then (index, value) entries little-endian.
std::vector<std::uint8_t> rref_reply(std::vector<std::pair<std::int32_t, float>> entries);

// A request as X-Plane would read it.
struct SeenRequest {
    std::uint16_t from_port = 0;
    std::size_t size = 0;
    std::string header;
    std::int32_t frequency = 0;
    std::int32_t index = 0;
    std::string path;
};
SeenRequest parse_request(const Datagram& datagram);
std::vector<SeenRequest> parse_requests(const std::vector<Datagram>& datagrams);

}  // namespace quilmora::testing
