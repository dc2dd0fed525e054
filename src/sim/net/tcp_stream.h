#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quilmora {

// One TCP connection whose connect, sends and receives never wait: each call does what the
// socket allows at that moment and returns. Closing happens on destruction.
class TcpStream {
public:
    enum class State { connecting, connected, failed };

    virtual ~TcpStream() = default;
    // Where the connect stands; `connected` and `failed` are final, except that a failed send
    // or receive turns a connected stream into a failed one.
    virtual State state() = 0;
    // Bytes taken from `bytes`, zero when the socket takes none now; nothing once the
    // connection has failed.
    virtual std::optional<std::size_t> send(std::span<const std::byte> bytes) = 0;
    // Bytes placed in `buffer`, zero when none have arrived; nothing once the peer has closed
    // or the connection has failed.
    virtual std::optional<std::size_t> receive(std::span<std::byte> buffer) = 0;
};

using TcpStreamOpener =
    std::function<std::unique_ptr<TcpStream>(const std::string& host, std::uint16_t port)>;

// The platform's stream with its connect to `host` (an IPv4 or IPv6 literal; names are never
// looked up here, as that may wait on the resolver) started; null when `host` is no literal or
// the connect failed at once.
std::unique_ptr<TcpStream> open_tcp_stream(const std::string& host, std::uint16_t port);

}  // namespace quilmora
