#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/xplane/socket_address.h"
#include "sim/xplane/udp_socket.h"

namespace quilmora {
namespace {

constexpr int kMaxForeignDatagramsPerReceive = 64;

class PosixUdpSocket final : public UdpSocket {
public:
    PosixUdpSocket(int fd, sockaddr_storage peer) : fd_(fd), peer_(peer) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    bool send_to(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_storage to = with_port(peer_, port);
        const ssize_t sent =
            ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), address_size(to));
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
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), address_size(local)) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return std::make_unique<PosixUdpSocket>(fd, *peer);
}

}  // namespace quilmora
