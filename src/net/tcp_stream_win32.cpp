/*
 * Opens a non-blocking TCP connection to a numeric address through Winsock and offers it as a
 * ByteStream that is polled and does not wait. open_tcp_stream starts the connection and hands the
 * socket to a WinsockTcpStream, which owns it from then on. The caller asks state() until the
 * attempt is settled, then moves bytes with send and receive. Both return 0 when nothing can move
 * now and nullopt once the stream has ended, and an ended stream stays ended.
 */
#include <winsock2.h>
// After winsock2.h, which it needs.
#include <ws2tcpip.h>

#include "net/tcp_stream.h"
#include "net/winsock.h"

namespace quilmora {
namespace {

class WinsockTcpStream final : public ByteStream {
public:
    WinsockTcpStream(SOCKET socket, State state) : socket_(socket), state_(state) {}
    ~WinsockTcpStream() override { ::closesocket(socket_); }
    WinsockTcpStream(const WinsockTcpStream&) = delete;
    WinsockTcpStream& operator=(const WinsockTcpStream&) = delete;

    State state() override {
        if (state_ != State::connecting) return state_;
        // The zero timeout makes this a glance, not a wait. Nothing ready and a failed poll both
        // leave the stream connecting, so the next call looks again.
        WSAPOLLFD ready{socket_, POLLOUT, 0};
        if (::WSAPoll(&ready, 1, 0) <= 0) return state_;
        int error = 0;
        int size = sizeof error;
        // Readiness alone does not tell success from refusal, so SO_ERROR is asked too. Reading it
        // clears it, which is why the outcome is kept in state_.
        if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) !=
            0) {
            error = ::WSAGetLastError();
        }
        const bool failed = (ready.revents & (POLLERR | POLLHUP)) != 0;
        if (error == 0 && !failed) {
            state_ = State::connected;
        } else {
            state_ = error == WSAECONNREFUSED ? State::refused : State::failed;
        }
        return state_;
    }

    std::optional<std::size_t> send(std::span<const std::byte> bytes) override {
        if (has_failed()) return std::nullopt;
        if (bytes.empty()) return 0;
        // Fewer bytes than given may be taken, so the caller has to send the rest later.
        const int sent = ::send(socket_, reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), 0);
        if (sent >= 0) return static_cast<std::size_t>(sent);
        if (::WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        state_ = State::failed;
        return std::nullopt;
    }

    std::optional<std::size_t> receive(std::span<std::byte> buffer) override {
        if (has_failed()) return std::nullopt;
        // recv with no room would return 0, which below means that the peer has closed.
        if (buffer.empty()) return 0;
        const int length = ::recv(socket_, reinterpret_cast<char*>(buffer.data()),
                                  static_cast<int>(buffer.size()), 0);
        if (length > 0) return static_cast<std::size_t>(length);
        if (length < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        state_ = State::failed;  // closed by the peer, or reset
        return std::nullopt;
    }

private:
    bool has_failed() const { return state_ == State::failed || state_ == State::refused; }

    SOCKET socket_;
    State state_;
};

}  // namespace

std::unique_ptr<ByteStream> open_tcp_stream(const std::string& host, std::uint16_t port) {
    if (!winsock_started()) return nullptr;
    // Winsock's numeric lookup also takes "[::1]"; a literal is never bracketed here, as on POSIX.
    if (host.find_first_of("[]") != std::string::npos) return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: this runs on the worker, which must never wait on a resolver.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, ::freeaddrinfo);

    const SOCKET socket = ::socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return nullptr;
    // Set before connect, which would otherwise block until the peer answers or the attempt times
    // out.
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    // The client's messages are small and each one is wanted at once.
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0) {
        return std::make_unique<WinsockTcpStream>(socket, ByteStream::State::connected);
    }
    // The usual result of a non-blocking connect: the attempt goes on, and state() finds out how
    // it ends.
    if (::WSAGetLastError() == WSAEWOULDBLOCK) {
        return std::make_unique<WinsockTcpStream>(socket, ByteStream::State::connecting);
    }
    ::closesocket(socket);
    return nullptr;
}

}  // namespace quilmora
