#pragma once

#include <memory>

#include "sim/xplane/udp_socket.h"

namespace quilmora::testing {

// What the provider did with its sockets, as seen through CountingSocket.
struct SocketLog {
    int opened = 0;       // open attempts
    bool refuse = false;  // opening fails while set
    int received = 0;     // datagrams handed to the provider; tests reset it between polls
};

// The real loopback socket, counting the datagrams it hands out.
class CountingSocket final : public UdpSocket {
public:
    CountingSocket(std::unique_ptr<UdpSocket> real, SocketLog& log)
        : real_(std::move(real)), log_(log) {}

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        return real_->send_to(port, datagram);
    }
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        auto length = real_->receive(buffer);
        if (length) ++log_.received;
        return length;
    }

private:
    std::unique_ptr<UdpSocket> real_;
    SocketLog& log_;
};

inline UdpSocketOpener counting_opener(SocketLog& log) {
    return [&log]() -> std::unique_ptr<UdpSocket> {
        ++log.opened;
        if (log.refuse) return nullptr;
        auto real = open_udp_socket("127.0.0.1");
        if (!real) return nullptr;
        return std::make_unique<CountingSocket>(std::move(real), log);
    };
}

}  // namespace quilmora::testing
