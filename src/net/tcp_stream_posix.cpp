/*
 * Opens a TCP connection on a non-blocking socket and wraps it in a ByteStream whose calls return
 * at once. open_tcp_stream starts the connect; if it is still under way, later calls to state()
 * settle it as connected, refused or failed. A hard error in send or receive also makes the stream
 * failed for good. The stream owns the descriptor and closes it on destruction.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/tcp_stream.h"

namespace quilmora {
namespace {

bool would_block(int error) {
    // An interrupted call moved no bytes, so EINTR is treated like a socket that is not ready: the
    // caller simply tries again.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

ByteStream::State failure_of(int error) {
    return error == ECONNREFUSED ? ByteStream::State::refused : ByteStream::State::failed;
}

class PosixTcpStream final : public ByteStream {
public:
    PosixTcpStream(int fd, State state) : fd_(fd), state_(state) {}
    ~PosixTcpStream() override { ::close(fd_); }
    PosixTcpStream(const PosixTcpStream&) = delete;
    PosixTcpStream& operator=(const PosixTcpStream&) = delete;

    State state() override {
        if (state_ != State::connecting) return state_;
        pollfd ready{fd_, POLLOUT, 0};
        // A zero time-out makes this a mere look. No event yet, or a failed poll, leaves the
        // stream connecting until the next call.
        if (::poll(&ready, 1, 0) <= 0) return state_;
        int error = 0;
        socklen_t size = sizeof error;
        // A socket also turns writable when its connect fails, so only SO_ERROR tells the outcome.
        // Reading it clears the error, which is why the result is kept in `state_`.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        state_ = error == 0 ? State::connected : failure_of(error);
        return state_;
    }

    std::optional<std::size_t> send(std::span<const std::byte> bytes) override {
        if (has_failed()) return std::nullopt;
        if (bytes.empty()) return 0;
        // MSG_NOSIGNAL: a peer that has gone turns into an error here, not a SIGPIPE.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // May be fewer bytes than were offered; the caller must send the rest again.
        if (sent >= 0) return static_cast<std::size_t>(sent);
        if (would_block(errno)) return 0;
        state_ = State::failed;
        return std::nullopt;
    }

    std::optional<std::size_t> receive(std::span<std::byte> buffer) override {
        if (has_failed()) return std::nullopt;
        // Must be answered before recv, which returns 0 for an empty buffer, and 0 is taken below
        // as the peer having closed.
        if (buffer.empty()) return 0;
        const ssize_t length = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (length > 0) return static_cast<std::size_t>(length);
        if (length < 0 && would_block(errno)) return 0;
        state_ = State::failed;  // closed by the peer, or reset
        return std::nullopt;
    }

private:
    bool has_failed() const { return state_ == State::failed || state_ == State::refused; }

    int fd_;
    State state_;
};

}  // namespace

std::unique_ptr<ByteStream> open_tcp_stream(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: this runs on the worker, which must never wait on a resolver.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
    // Frees the address list on every return path; `found` stays valid until the connect below has
    // used it.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, ::freeaddrinfo);

    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // The client's messages are small and each one is wanted at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
        return std::make_unique<PosixTcpStream>(fd, ByteStream::State::connected);
    }
    if (errno == EINPROGRESS) {
        return std::make_unique<PosixTcpStream>(fd, ByteStream::State::connecting);
    }
    // On a loopback address the refusal comes at once; it is reported like a later one.
    if (errno == ECONNREFUSED) {
        return std::make_unique<PosixTcpStream>(fd, ByteStream::State::refused);
    }
    ::close(fd);
    return nullptr;
}

}  // namespace quilmora
