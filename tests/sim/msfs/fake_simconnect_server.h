#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace quilmora::testing {

class Channel;
class Listener;

// One message a client sent, as the server read it off the connection.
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

// The name of a named pipe the server is to serve, e.g. L"\\\\.\\pipe\\quilmora-test".
struct PipeName {
    std::wstring name;
};

// A SimConnect server standing in for the simulator, on a loopback address (port 0: the system
// picks one) or on Windows a named pipe. A thread accepts clients, records every message they
// send, keeps their data definitions and requests, and answers an open message, a system-state
// request and the addition of a name it does not know as the simulator does; everything else it
// sends only when the test says so, to the newest connection, in the order the test said it.
class FakeSimConnectServer {
public:
    // `protocol` goes in the header of every message the server sends; `address` is
    // "127.0.0.1" or "::1".
    explicit FakeSimConnectServer(std::uint32_t protocol = 5, const char* address = "127.0.0.1");
    // Windows only.
    explicit FakeSimConnectServer(const PipeName& pipe, std::uint32_t protocol = 5);
    ~FakeSimConnectServer();
    FakeSimConnectServer(const FakeSimConnectServer&) = delete;
    FakeSimConnectServer& operator=(const FakeSimConnectServer&) = delete;

    std::uint16_t port() const { return port_; }  // 0 on a pipe

    std::vector<ClientMessage> messages() const;
    std::vector<ClientMessage> messages_of(int connection) const;
    int connections() const;            // accepted so far
    bool closed(int connection) const;  // by either side, as far as the server has read
    // Bytes of `connection` read off it so far, and queued to go out on it (sent or not).
    std::size_t bytes_read(int connection) const;
    std::size_t bytes_queued(int connection) const;

    // Additions of these names are refused with the simulator's "name unrecognized" exception
    // and left out of their definition. Set before the client connects.
    void refuse_names(std::set<std::string> names);
    // The names in a definition of the newest connection, in order; cleared by a clear message.
    std::vector<std::string> definition(std::uint32_t define_id) const;
    // Whether the newest connection asks for a definition once a second.
    bool requested(std::uint32_t define_id) const;

    // The data message for the newest connection's request of once a second for definition 0:
    // one call is one simulated second. False when there is no such request.
    bool send_data(const std::array<double, 17>& values);
    // The same for any definition, with any number of values.
    bool send_values(std::uint32_t define_id, const std::vector<double>& values);
    void send_quit();
    // SIMCONNECT_EXCEPTION_ERROR by default, naming no message of the client's.
    void send_exception(std::uint32_t exception = 1, std::uint32_t send_id = 0,
                        std::uint32_t index = 0);
    void send_raw(const std::vector<std::byte>& bytes);
    // Closes the newest connection, as a simulator that exits without a quit message.
    void hang_up();
    // The newest connection stays open but is answered no more, as by a hung simulator or one
    // whose computer has gone from the network.
    void stall();
    // `count` data messages, as fast as the connection takes them; the i-th carries i as its
    // altitude (the ninth value). Ends when all are sent or the client has gone.
    void start_flood(int count);

    // A message as the simulator writes it: `id`, `size` bytes in all, zero after the header.
    std::vector<std::byte> message(std::uint32_t id, std::size_t size) const;
    std::vector<std::byte> data_message(const std::array<double, 17>& values) const;
    std::vector<std::byte> data_message(std::uint32_t request_id, std::uint32_t define_id,
                                        const std::vector<double>& values) const;

private:
    struct Io;  // Asio's context, the listener and the thread that runs them
    struct Peer {
        std::unique_ptr<Channel> channel;
        int number = 0;
        bool closed = false;
        bool stalled = false;
        std::size_t read = 0;
        std::size_t queued = 0;
        std::map<std::uint32_t, std::uint32_t> requests;  // of once a second: id by definition
        std::map<std::uint32_t, std::vector<std::string>> definitions;  // names by id
        std::vector<std::byte> chunk;    // what the last read brought
        std::vector<std::byte> pending;  // an unfinished client message
        std::deque<std::vector<std::byte>> outgoing;
        bool writing = false;
        int flood_next = 0;
        int flood_end = 0;
    };

    struct NotServing {};
    FakeSimConnectServer(NotServing, std::uint32_t protocol);
    // Starts the thread with the listener `listen` makes on the server's context.
    void serve(const std::function<std::unique_ptr<Listener>(boost::asio::io_context&)>& listen);
    void accept(std::unique_ptr<Channel> channel);
    void read(Peer& peer);
    void take(Peer& peer, std::size_t length);
    void handle(Peer& peer, ClientMessage received);
    // Keeps what a definition, clear or request message changes; true when it adds a name the
    // server refuses.
    bool keep(Peer& peer, const ClientMessage& received);
    void queue(Peer& peer, std::vector<std::byte> bytes);
    void write_next(Peer& peer);
    void mark_closed(Peer& peer);
    // Runs `action` on the server's thread for the newest connection, if there is one.
    void to_newest(std::function<void(Peer&)> action);

    std::uint32_t protocol_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;  // guards what the test reads: peers_' flags, messages_
    std::deque<Peer> peers_;    // references stay valid as peers are added
    std::vector<ClientMessage> messages_;
    std::set<std::string> refused_names_;
    std::unique_ptr<Io> io_;
};

}  // namespace quilmora::testing
