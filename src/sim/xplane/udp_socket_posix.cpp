#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/xplane/udp_socket.h"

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

class PosixUdpSocket final : public UdpSocket {
public:
    explicit PosixUdpSocket(int fd) : fd_(fd) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_in to = loopback_address(port);
        const ssize_t sent =
            ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return sent == static_cast<ssize_t>(datagram.size());
    }

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        for (int dropped = 0; dropped < kMaxForeignDatagramsPerReceive; ++dropped) {
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            // MSG_DONTWAIT keeps this from waiting even if O_NONBLOCK could not be set.
            const ssize_t length = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                              reinterpret_cast<sockaddr*>(&from), &from_size);
            if (length < 0) return std::nullopt;
            if (from.sin_family == AF_INET && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
                return static_cast<std::size_t>(length);
            }
        }
        return std::nullopt;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<UdpSocket> open_loopback_udp_socket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    const sockaddr_in any_port = loopback_address(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any_port), sizeof any_port) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return std::make_unique<PosixUdpSocket>(fd);
}

}  // namespace quilmora
