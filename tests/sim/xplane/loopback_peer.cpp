#include "loopback_peer.h"

#include <algorithm>
#include <bit>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <stdexcept>

namespace quilmora::testing {

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {

constexpr std::string_view kMarker = "end-of-batch";

udp::endpoint at(const char* host, std::uint16_t port) {
    return {asio::ip::make_address(host), port};
}

// A socket bound to `host`:`port`; nothing when the address is taken.
std::optional<udp::socket> bound_socket(asio::io_context& io, std::uint16_t port,
                                        const char* host) {
    udp::socket socket(io);
    boost::system::error_code error;
    socket.open(udp::v4(), error);
    if (!error) socket.bind(at(host, port), error);
    if (error) return std::nullopt;
    return socket;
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

struct LoopbackPeer::Sockets {
    asio::io_context io;
    std::optional<udp::socket> listen;
    std::optional<udp::socket> reply;
};

void send_from_host(const char* host, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    asio::io_context io;
    auto socket = bound_socket(io, 0, host);
    if (!socket) throw std::runtime_error(std::string("cannot send from ") + host);
    socket->send_to(asio::buffer(bytes.data(), bytes.size()), at("127.0.0.1", port));
}

std::optional<LoopbackPeer> LoopbackPeer::bind(std::uint16_t port, const char* host) {
    auto sockets = std::make_unique<Sockets>();
    sockets->listen = bound_socket(sockets->io, port, host);
    sockets->reply = bound_socket(sockets->io, 0, host);
    if (!sockets->listen || !sockets->reply) return std::nullopt;
    // A poll may send a frame's worth of requests (140 of 413 bytes) before the test reads them:
    // more than some systems' default receive buffer holds. The system may grant less.
    boost::system::error_code ignored;
    sockets->listen->set_option(asio::socket_base::receive_buffer_size(1 << 20), ignored);
    return LoopbackPeer(std::move(sockets));
}

LoopbackPeer::LoopbackPeer(std::unique_ptr<Sockets> sockets)
    : sockets_(std::move(sockets)),
      port_(sockets_->listen->local_endpoint().port()),
      reply_port_(sockets_->reply->local_endpoint().port()) {}

LoopbackPeer::LoopbackPeer(LoopbackPeer&& other) noexcept = default;

LoopbackPeer::~LoopbackPeer() = default;

std::optional<Datagram> LoopbackPeer::receive(std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> buffer(65536);
    udp::endpoint from;
    std::optional<std::size_t> length;
    sockets_->listen->async_receive_from(asio::buffer(buffer), from,
                                         [&](boost::system::error_code error, std::size_t size) {
                                             if (!error) length = size;
                                         });
    sockets_->io.restart();
    sockets_->io.run_for(timeout);
    if (!length) {
        // Nothing in time: the pending receive is cancelled before the next one starts.
        sockets_->listen->cancel();
        sockets_->io.restart();
        sockets_->io.run();
        return std::nullopt;
    }
    buffer.resize(*length);
    return Datagram{from.address().to_v4().to_uint(), from.port(), std::move(buffer)};
}

std::vector<Datagram> LoopbackPeer::received() {
    asio::io_context io;
    auto marker = bound_socket(io, 0, "127.0.0.1");
    if (!marker) throw std::runtime_error("no socket for the marker");
    const auto marker_port = marker->local_endpoint().port();
    marker->send_to(asio::buffer(kMarker.data(), kMarker.size()),
                    sockets_->listen->local_endpoint());
    std::vector<Datagram> datagrams;
    while (auto datagram = receive(std::chrono::seconds(5))) {
        const bool is_marker =
            datagram->from_port == marker_port &&
            std::string_view(reinterpret_cast<const char*>(datagram->bytes.data()),
                             datagram->bytes.size()) == kMarker;
        if (is_marker) break;
        datagrams.push_back(std::move(*datagram));
    }
    return datagrams;
}

void LoopbackPeer::send_to(std::uint16_t port, std::span<const std::uint8_t> bytes) const {
    sockets_->reply->send_to(asio::buffer(bytes.data(), bytes.size()), at("127.0.0.1", port));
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
