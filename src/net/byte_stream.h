#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace quilmora {

// One connection to a peer, carrying bytes both ways, whose connect, sends and receives never
// wait: each call does what the connection allows at that moment and returns. Closing happens on
// destruction. A TCP connection is one; on Windows a named pipe is another.
class ByteStream {
public:
    // `refused`: the peer's host answered that nothing listens there; a failure that the
    // pilot is told apart from the others.
    enum class State { connecting, connected, failed, refused };

    virtual ~ByteStream() = default;
    // Where the connect stands; `connected`, `failed` and `refused` are final, except that a
    // failed send or receive turns a connected stream into a failed one.
    virtual State state() = 0;
    // Bytes taken from `bytes`, zero when the connection takes none now; nothing once the
    // connection has failed.
    virtual std::optional<std::size_t> send(std::span<const std::byte> bytes) = 0;
    // Bytes placed in `buffer`, zero when none have arrived; nothing once the peer has closed
    // or the connection has failed.
    virtual std::optional<std::size_t> receive(std::span<std::byte> buffer) = 0;
};

// Starts a new connection to one peer each time it is called; null when that failed at once.
using ByteStreamOpener = std::function<std::unique_ptr<ByteStream>()>;

}  // namespace quilmora
