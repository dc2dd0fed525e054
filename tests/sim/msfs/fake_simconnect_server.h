#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilmora::testing {

// One message a client sent, as the server read it off the socket.
struct ClientMessage {
    int connection = 0;  // 1 for the first connection the server accepted
    std::uint32_t size = 0;
    std::uint32_t protocol = 0;
    std::uint32_t type = 0;  // without the client mark 0xF0000000
    std::uint32_t send_id = 0;
    std::vector<std::byte> bytes;  // the whole message, header included

    std::uint32_t word(std::size_t offset) const;
    std::string text(std::size_t offset, std::size_t width) const;  // up to the first zero
};

// A SimConnect server on a loopback address (port 0: the system picks one) standing in for
// the simulator. A thread accepts clients, records every message they send and answers an open
// message with the simulator's; everything else it sends only when the test says so, to the
// newest connection.
class FakeSimConnectServer {
public:
    // `protocol` goes in the header of every message the server sends; `address` is
    // "127.0.0.1" or "::1".
    explicit FakeSimConnectServer(std::uint32_t protocol = 5, const char* address = "127.0.0.1");
    ~FakeSimConnectServer();
    FakeSimConnectServer(const FakeSimConnectServer&) = delete;
    FakeSimConnectServer& operator=(const FakeSimConnectServer&) = delete;

    std::uint16_t port() const { return port_; }

    std::vector<ClientMessage> messages() const;
    std::vector<ClientMessage> messages_of(int connection) const;
    int connections() const;            // accepted so far
    bool closed(int connection) const;  // by the client, as far as the server has read

    // The data message for a request of once a second, when the newest connection has made
    // one: one call is one simulated second. False when there is no such request.
    bool send_data(const std::array<double, 17>& values);
    void send_quit();
    void send_exception();
    void send_raw(const std::vector<std::byte>& bytes);
    // Closes the newest connection, as a simulator that exits without a quit message.
    void hang_up();
    // `count` data messages from a thread of their own, as fast as the socket takes them; the
    // i-th carries i as its altitude (the ninth value). Ends when all are sent or the client
    // has gone.
    void start_flood(int count);

    // A message as the simulator writes it: `id`, `size` bytes in all, zero after the header.
    std::vector<std::byte> message(std::uint32_t id, std::size_t size) const;
    std::vector<std::byte> data_message(const std::array<double, 17>& values) const;

private:
    struct Peer {
        int fd = -1;
        int number = 0;
        bool closed = false;
        bool requested = false;  // a request for once a second
        std::uint32_t request_id = 0;
        std::uint32_t define_id = 0;
        std::vector<std::byte> pending;  // an unfinished client message
    };

    void serve();
    void accept_peer();
    void read_peer(Peer& peer);
    void handle(Peer& peer, ClientMessage received);
    void send_to(int fd, const std::vector<std::byte>& bytes);
    int newest_fd() const;

    std::uint32_t protocol_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::deque<Peer> peers_;  // references stay valid as peers are added
    std::vector<ClientMessage> messages_;
    std::mutex send_mutex_;  // one message at a time on the wire
    std::thread thread_;
    std::thread flood_;
};

}  // namespace quilmora::testing
