#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace quilmora::testing {
namespace {

constexpr std::string_view kMarker = "end-of-batch";

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::optional<std::pair<int, std::uint16_t>> bound_socket(std::uint16_t port, const char* host) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in address = loopback(port);
    ::inet_pton(AF_INET, host, &address.sin_addr);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return std::pair{fd, ntohs(address.sin_port)};
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::int32_t get_le32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in.at(at + i)) << (8 * i);
    return static_cast<std::int32_t>(value);
}

}  // namespace

void send_from_host(const char* host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &from.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(std::string("cannot send from ") + host);
    }
    const sockaddr_in to = loopback(port);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

std::optional<LoopbackPeer> LoopbackPeer::bind(std::uint16_t port, const char* host) {
    const auto listen = bound_socket(port, host);
    if (!listen) return std::nullopt;
    const auto reply = bound_socket(0, host);
    if (!reply) {
        ::close(listen->first);
        return std::nullopt;
    }
    return LoopbackPeer(listen->first, listen->second, reply->first, reply->second);
}

LoopbackPeer::LoopbackPeer(LoopbackPeer&& other) noexcept
    : listen_fd_(std::exchange(other.listen_fd_, -1)),
      port_(other.port_),
      reply_fd_(std::exchange(other.reply_fd_, -1)),
      reply_port_(other.reply_port_) {}

LoopbackPeer::~LoopbackPeer() {
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (reply_fd_ >= 0) ::close(reply_fd_);
}

std::optional<Datagram> LoopbackPeer::receive(std::chrono::milliseconds timeout) {
    pollfd ready{listen_fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    std::vector<std::uint8_t> buffer(65536);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t length = ::recvfrom(listen_fd_, buffer.data(), buffer.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &size);
    if (length < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    return Datagram{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), std::move(buffer)};
}

std::vector<Datagram> LoopbackPeer::received() {
    const auto marker_socket = bound_socket(0, "127.0.0.1");
    if (!marker_socket) throw std::runtime_error("no socket for the marker");
    const auto [marker_fd, marker_port] = *marker_socket;
    sockaddr_in to{};
    socklen_t to_size = sizeof to;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&to), &to_size);
    ::sendto(marker_fd, kMarker.data(), kMarker.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
    std::vector<Datagram> datagrams;
    while (auto datagram = receive(std::chrono::seconds(5))) {
        const bool is_marker =
            datagram->from_port == marker_port &&
            std::string_view(reinterpret_cast<const char*>(datagram->bytes.data()),
                             datagram->bytes.size()) == kMarker;
        if (is_marker) break;
        datagrams.push_back(std::move(*datagram));
    }
    ::close(marker_fd);
    return datagrams;
}

void LoopbackPeer::send_to(std::uint16_t port, std::span<const std::uint8_t> bytes) const {
    const sockaddr_in to = loopback(port);
    ::sendto(reply_fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

std::vector<std::uint8_t> rref_reply(std::vector<std::pair<std::int32_t, float>> entries) {
    std::vector<std::uint8_t> bytes = {'R', 'R', 'E', 'F', ','};
    for (const auto& [index, value] : entries) {
        put_le32(bytes, static_cast<std::uint32_t>(index));
        put_le32(bytes, std::bit_cast<std::uint32_t>(value));
    }
    return bytes;
}

SeenRequest parse_request(const Datagram& datagram) {
    const auto& b = datagram.bytes;
    SeenRequest request{datagram.from_port, b.size(), {}, 0, 0, {}};
    if (b.size() < 13) return request;
    request.header.assign(b.begin(), b.begin() + 5);
    request.frequency = get_le32(b, 5);
    request.index = get_le32(b, 9);
    const auto path_end = std::find(b.begin() + 13, b.end(), std::uint8_t{0});
    request.path.assign(b.begin() + 13, path_end);
    return request;
}

std::vector<SeenRequest> parse_requests(const std::vector<Datagram>& datagrams) {
    std::vector<SeenRequest> requests;
    for (const auto& d : datagrams) requests.push_back(parse_request(d));
    return requests;
}

}  // namespace quilmora::testing
