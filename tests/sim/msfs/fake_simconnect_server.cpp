/*
 * Plays the simulator's end of the SimConnect protocol for tests, with one thread running all
 * socket work. Bytes read from a connection are collected until a whole message is there, then
 * recorded, applied to that connection's definitions and requests, and answered where an answer is
 * due. Replies and what the test sends share one outgoing queue per connection. The test's thread
 * either looks at shared state under `mutex_` or posts work to the server's thread, where
 * channels, buffers and queues are used without a lock. The listener must be started before the
 * thread, and the thread joined before connections are destroyed.
 */
#include "fake_simconnect_server.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "fake_simconnect_channel.h"

namespace quilmora::testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Four words: size, protocol, type and send id. A client message's arguments therefore start at
// offset 16, while the server's own messages have a header of three words and start theirs at 12.
constexpr std::size_t kClientHeader = 16;
constexpr std::uint32_t kClientMark = 0xF0000000u;
constexpr std::uint32_t kTypeOpen = 0x01;
constexpr std::uint32_t kTypeAddToDataDefinition = 0x0C;
constexpr std::uint32_t kTypeClearDataDefinition = 0x0D;
constexpr std::uint32_t kTypeRequestDataOnSimObject = 0x0E;
constexpr std::uint32_t kTypeRequestSystemState = 0x35;
constexpr std::uint32_t kPeriodSecond = 4;
constexpr std::uint32_t kRecvException = 1;
constexpr std::uint32_t kExceptionNameUnrecognized = 7;
// The 12-byte header and three words: exception, send id and argument index.
constexpr std::size_t kExceptionMessageSize = 24;
constexpr std::uint32_t kRecvOpen = 2;
constexpr std::uint32_t kRecvQuit = 3;
constexpr std::uint32_t kRecvSimObjectData = 8;
constexpr std::uint32_t kRecvSystemState = 15;
// Header, request id, integer, float and a string of MAX_PATH characters.
constexpr std::size_t kSystemStateMessageSize = 12 + 12 + 260;
constexpr std::size_t kOpenMessageSize = 12 + 256 + 10 * 4;
// Where the values start in a data message: the 12-byte header and seven words, 12 + 7 * 4 = 40.
constexpr std::size_t kDataFields = 40;
constexpr std::size_t kReadSize = 64 * 1024;
// Flood messages go out this many to a write, so that the flood is quick on any transport.
constexpr int kFloodBatch = 256;

// Reads a little-endian word from its highest byte down, whatever the machine's own order: 10 01
// 00 00 gives 0x110, or 272. at() throws when fewer than four bytes are left, so callers check the
// size of a message before reading its arguments.
std::uint32_t word_at(const std::vector<std::byte>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | std::to_integer<std::uint32_t>(bytes.at(offset + i));
    }
    return value;
}

// The reverse of word_at(), lowest byte first. It overwrites and never grows `bytes`, which must
// already reach offset + 4.
void put_word(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
}

class TcpListener final : public Listener {
public:
    explicit TcpListener(tcp::acceptor acceptor) : acceptor_(std::move(acceptor)) {}
    void start(Accepted accepted) override {
        // One accept is pending at a time, and its handler starts the next with the same callback.
        // The handler uses `this`, so the listener has to outlive the thread that runs the
        // context.
        acceptor_.async_accept([this, accepted](boost::system::error_code error, tcp::socket peer) {
            if (error) return;
            // Sends small messages at once instead of holding them back to be merged with later
            // ones.
            peer.set_option(tcp::no_delay(true));
            accepted(std::make_unique<StreamChannel<tcp::socket>>(std::move(peer)));
            start(accepted);
        });
    }

private:
    tcp::acceptor acceptor_;
};

}  // namespace

struct FakeSimConnectServer::Io {
    asio::io_context context;
    // Keeps run() from returning when no operation is pending, so that work the test posts later
    // still finds the thread running.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::unique_ptr<Listener> listener;
    std::thread thread;
};

std::uint32_t ClientMessage::word(std::size_t offset) const {
    return word_at(bytes, offset);
}

// Also stops at the end of the message, so a field that is cut short gives the characters that are
// there instead of throwing as word() does.
std::string ClientMessage::text(std::size_t offset, std::size_t width) const {
    std::string text;
    for (std::size_t i = offset; i < offset + width && i < bytes.size(); ++i) {
        if (bytes[i] == std::byte{0}) break;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

FakeSimConnectServer::FakeSimConnectServer(NotServing, std::uint32_t protocol)
    : protocol_(protocol), io_(std::make_unique<Io>()) {}

FakeSimConnectServer::FakeSimConnectServer(std::uint32_t protocol, const char* address)
    : FakeSimConnectServer(NotServing{}, protocol) {
    serve([this, address](asio::io_context& context) {
        // Opens, binds and listens in one step, so a client can connect as soon as the server is
        // constructed.
        tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::make_address(address), 0));
        // Read before the acceptor is moved away. The thread has not started yet, so port() needs
        // no lock.
        port_ = acceptor.local_endpoint().port();
        return std::make_unique<TcpListener>(std::move(acceptor));
    });
}

FakeSimConnectServer::~FakeSimConnectServer() {
    // Handlers that have not run are dropped and unsent messages are lost. Once the thread is
    // joined nothing else touches the connections, so they are cleared without the lock.
    io_->context.stop();
    io_->thread.join();
    // Channels and the listener go before the context they were made with.
    peers_.clear();
    io_->listener.reset();
}

void FakeSimConnectServer::serve(
    const std::function<std::unique_ptr<Listener>(asio::io_context&)>& listen) {
    io_->listener = listen(io_->context);
    // The first accept is set up on the caller's thread, but its handler cannot run until the
    // thread below enters run().
    io_->listener->start([this](std::unique_ptr<Channel> channel) { accept(std::move(channel)); });
    io_->thread = std::thread([this] { io_->context.run(); });
}

std::vector<ClientMessage> FakeSimConnectServer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<ClientMessage> FakeSimConnectServer::messages_of(int connection) const {
    std::vector<ClientMessage> found;
    // messages() takes the lock and returns a copy, so entries can be moved out of it. Locking
    // here as well would deadlock, as the mutex is not recursive.
    for (ClientMessage& message : messages()) {
        if (message.connection == connection) found.push_back(std::move(message));
    }
    return found;
}

int FakeSimConnectServer::connections() const {
    std::lock_guard lock(mutex_);
    // Connections stay in `peers_` after they close, so this count never falls while the server
    // lives.
    return static_cast<int>(peers_.size());
}

bool FakeSimConnectServer::closed(int connection) const {
    std::lock_guard lock(mutex_);
    for (const Peer& peer : peers_) {
        if (peer.number == connection) return peer.closed;
    }
    // A number no connection has gives the same answer as an open connection.
    return false;
}

std::size_t FakeSimConnectServer::bytes_read(int connection) const {
    std::lock_guard lock(mutex_);
    for (const Peer& peer : peers_) {
        if (peer.number == connection) return peer.read;
    }
    return 0;
}

std::size_t FakeSimConnectServer::bytes_queued(int connection) const {
    std::lock_guard lock(mutex_);
    for (const Peer& peer : peers_) {
        if (peer.number == connection) return peer.queued;
    }
    return 0;
}

void FakeSimConnectServer::refuse_names(std::set<std::string> names) {
    // Replaces the earlier set rather than adding to it; keep() reads it under the same lock.
    std::lock_guard lock(mutex_);
    refused_names_ = std::move(names);
}

std::vector<std::string> FakeSimConnectServer::definition(std::uint32_t define_id) const {
    std::lock_guard lock(mutex_);
    if (peers_.empty()) return {};
    const auto found = peers_.back().definitions.find(define_id);
    return found == peers_.back().definitions.end() ? std::vector<std::string>{} : found->second;
}

bool FakeSimConnectServer::requested(std::uint32_t define_id) const {
    std::lock_guard lock(mutex_);
    return !peers_.empty() && peers_.back().requests.contains(define_id);
}

bool FakeSimConnectServer::send_data(const std::array<double, 17>& values) {
    return send_values(0, {values.begin(), values.end()});
}

// True means the message was handed to the server's thread, not that it has been sent. The pointer
// stays usable after the lock is released because connections are only added at the end of a
// deque, which leaves references to the others valid.
bool FakeSimConnectServer::send_values(std::uint32_t define_id, const std::vector<double>& values) {
    Peer* newest = nullptr;
    std::uint32_t request_id = 0;
    {
        std::lock_guard lock(mutex_);
        if (peers_.empty()) return false;
        newest = &peers_.back();
        const auto found = newest->requests.find(define_id);
        if (found == newest->requests.end()) return false;
        request_id = found->second;
    }
    asio::post(io_->context,
               [this, newest, bytes = data_message(request_id, define_id, values)]() mutable {
                   queue(*newest, std::move(bytes));
               });
    return true;
}

void FakeSimConnectServer::send_quit() {
    send_raw(message(kRecvQuit, 12));
}

void FakeSimConnectServer::send_exception(std::uint32_t exception, std::uint32_t send_id,
                                          std::uint32_t index) {
    std::vector<std::byte> bytes = message(kRecvException, kExceptionMessageSize);
    put_word(bytes, 12, exception);
    put_word(bytes, 16, send_id);
    put_word(bytes, 20, index);
    send_raw(bytes);
}

void FakeSimConnectServer::send_raw(const std::vector<std::byte>& bytes) {
    // The bytes are copied because the action runs after this call may have returned. They go out
    // as given, so a test can send a partial or malformed message.
    to_newest([this, bytes](Peer& peer) { queue(peer, bytes); });
}

void FakeSimConnectServer::hang_up() {
    // closed() turns true a little later, when the pending read fails on the server's thread.
    to_newest([](Peer& peer) { peer.channel->close(); });
}

void FakeSimConnectServer::stall() {
    // Takes effect in queue(), which drops messages from then on; those already in the outgoing
    // queue are still written.
    to_newest([this](Peer& peer) {
        std::lock_guard lock(mutex_);
        peer.stalled = true;
    });
}

void FakeSimConnectServer::start_flood(int count) {
    to_newest([this, count](Peer& peer) {
        // A second call restarts the numbering at 0 and replaces what is left of an earlier flood.
        // A count of 0 sends nothing.
        peer.flood_next = 0;
        peer.flood_end = count;
        write_next(peer);
    });
}

// The connection is chosen when the test calls, not when the action runs, so a client accepted in
// between does not receive it. The action runs without the lock and may take it itself, as stall()
// does.
void FakeSimConnectServer::to_newest(std::function<void(Peer&)> action) {
    Peer* newest = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (peers_.empty()) return;
        newest = &peers_.back();
    }
    asio::post(io_->context, [newest, action = std::move(action)] { action(*newest); });
}

std::vector<std::byte> FakeSimConnectServer::message(std::uint32_t id, std::size_t size) const {
    // Room for the whole header even when `size` is smaller, so the three words can be written
    // before the cut. A size of 6 yields the size word, holding 6, and half of the protocol word.
    std::vector<std::byte> bytes(std::max<std::size_t>(size, 12));
    put_word(bytes, 0, static_cast<std::uint32_t>(size));
    put_word(bytes, 4, protocol_);
    put_word(bytes, 8, id);
    bytes.resize(size);
    return bytes;
}

std::vector<std::byte> FakeSimConnectServer::data_message(
    const std::array<double, 17>& values) const {
    return data_message(0, 0, {values.begin(), values.end()});
}

std::vector<std::byte> FakeSimConnectServer::data_message(std::uint32_t request_id,
                                                          std::uint32_t define_id,
                                                          const std::vector<double>& values) const {
    const std::size_t length = values.size() * sizeof(double);
    // Seventeen values take 136 bytes, which makes a message of 176. The word at 24 is left zero.
    std::vector<std::byte> bytes = message(kRecvSimObjectData, kDataFields + length);
    put_word(bytes, 12, request_id);
    put_word(bytes, 16, 1);  // the user's aircraft
    put_word(bytes, 20, define_id);
    put_word(bytes, 28, 1);  // entry 1
    put_word(bytes, 32, 1);  // of 1
    put_word(bytes, 36, static_cast<std::uint32_t>(values.size()));
    // With no values data() may be null, which memcpy must not be given even for a length of 0.
    if (length > 0) std::memcpy(bytes.data() + kDataFields, values.data(), length);
    return bytes;
}

void FakeSimConnectServer::accept(std::unique_ptr<Channel> channel) {
    Peer* peer = nullptr;
    {
        // The lock covers only the growth of `peers_`, which the test's thread reads. The channel
        // is set after it, yet in time for any posted action, since those run on this same thread
        // once accept() returns.
        std::lock_guard lock(mutex_);
        peer = &peers_.emplace_back();
        peer->number = static_cast<int>(peers_.size());
    }
    peer->channel = std::move(channel);
    peer->chunk.resize(kReadSize);
    read(*peer);
}

// Keeps one read pending. The next starts only after take() has copied the chunk, because both use
// the same buffer; any error, end of stream included, ends the loop.
void FakeSimConnectServer::read(Peer& peer) {
    peer.channel->read_some(asio::buffer(peer.chunk),
                            [this, &peer](boost::system::error_code error, std::size_t length) {
                                if (error) return mark_closed(peer);
                                take(peer, length);
                                read(peer);
                            });
}

void FakeSimConnectServer::mark_closed(Peer& peer) {
    std::lock_guard lock(mutex_);
    peer.closed = true;
}

// A read may end anywhere in a message. With 50 bytes pending, a first message of 20 is cut off
// and handled; if the next one states 40, its 30 bytes wait for a later read.
void FakeSimConnectServer::take(Peer& peer, std::size_t length) {
    peer.pending.insert(peer.pending.end(), peer.chunk.begin(),
                        peer.chunk.begin() + static_cast<std::ptrdiff_t>(length));
    while (peer.pending.size() >= kClientHeader) {
        const std::uint32_t size = word_at(peer.pending, 0);
        // A size of 0 would erase nothing and loop forever, and one below 16 has no complete
        // header to read.
        if (size < kClientHeader) {
            peer.pending.clear();  // not a client of this protocol: nothing more to record
            break;
        }
        if (peer.pending.size() < size) break;
        ClientMessage message;
        message.connection = peer.number;
        message.bytes.assign(peer.pending.begin(), peer.pending.begin() + size);
        peer.pending.erase(peer.pending.begin(), peer.pending.begin() + size);
        message.size = size;
        message.protocol = message.word(4);
        // For example 0xF000000C becomes 0x0C, an addition to a definition.
        message.type = message.word(8) & ~kClientMark;
        message.send_id = message.word(12);
        handle(peer, std::move(message));
    }
    // Counted last, so once a test sees these bytes in bytes_read(), the messages they completed
    // are already recorded.
    std::lock_guard lock(mutex_);
    peer.read += length;
}

// What the replies need is taken out first, as the message is then moved into the record. Replies
// are queued after the lock is released, because queue() takes it too.
void FakeSimConnectServer::handle(Peer& peer, ClientMessage received) {
    const std::uint32_t type = received.type;
    std::optional<std::uint32_t> request_id_of_state;
    // A request too short to hold its id is recorded but gets no answer.
    if (type == kTypeRequestSystemState && received.size >= kClientHeader + 4) {
        request_id_of_state = received.word(16);
    }
    const std::uint32_t send_id = received.send_id;
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        refused = keep(peer, received);
        messages_.push_back(std::move(received));
    }
    if (refused) {
        std::vector<std::byte> exception = message(kRecvException, kExceptionMessageSize);
        put_word(exception, 12, kExceptionNameUnrecognized);
        put_word(exception, 16, send_id);
        put_word(exception, 20, 1);  // the name, the first argument after the definition id
        queue(peer, std::move(exception));
    }
    if (type == kTypeOpen) {
        std::vector<std::byte> open = message(kRecvOpen, kOpenMessageSize);
        const std::string name = "Fake simulator";
        // The rest of the 256-byte name field stays zero, which ends the string.
        std::memcpy(open.data() + 12, name.data(), name.size());
        queue(peer, std::move(open));
    }
    if (type == kTypeRequestSystemState && request_id_of_state.has_value()) {
        // "Sim": 1 while the simulation runs; the menus answer 0 just as promptly.
        std::vector<std::byte> state = message(kRecvSystemState, kSystemStateMessageSize);
        put_word(state, 12, *request_id_of_state);
        put_word(state, 16, 1);
        queue(peer, std::move(state));
    }
}

// The caller holds `mutex_`, so nothing here may lock it. Messages too short for their arguments
// change nothing and are not refused.
bool FakeSimConnectServer::keep(Peer& peer, const ClientMessage& received) {
    switch (received.type) {
        case kTypeAddToDataDefinition: {
            if (received.size < kClientHeader + 4 + 256) return false;
            std::string name = received.text(20, 256);
            // With B refused, adding A, B and C leaves A and C, so C becomes the second name. A
            // name added twice is kept twice.
            if (refused_names_.contains(name)) return true;
            peer.definitions[received.word(16)].push_back(std::move(name));
            return false;
        }
        case kTypeClearDataDefinition:
            if (received.size >= kClientHeader + 4) peer.definitions.erase(received.word(16));
            return false;
        case kTypeRequestDataOnSimObject:
            if (received.size < kClientHeader + 16) return false;
            // The request id is at 16, the definition at 20 and the period at 28. A repeated
            // request replaces the id, and one with any other period ends the once-a-second
            // request.
            if (received.word(28) == kPeriodSecond) {
                peer.requests[received.word(20)] = received.word(16);
            } else {
                peer.requests.erase(received.word(20));
            }
            return false;
        default:
            return false;
    }
}

// Runs on the server's thread only, which is why `outgoing` needs no lock. write_next() is called
// outside the locked block because it may lock the mutex itself.
void FakeSimConnectServer::queue(Peer& peer, std::vector<std::byte> bytes) {
    {
        std::lock_guard lock(mutex_);
        if (peer.stalled) return;
        peer.queued += bytes.size();
    }
    peer.outgoing.push_back(std::move(bytes));
    write_next(peer);
}

// One write at a time per connection, so that messages never interleave; a flood's messages
// follow whatever was queued before.
void FakeSimConnectServer::write_next(Peer& peer) {
    if (peer.writing) return;
    // A batch is made only when nothing else waits, so at most one is held in memory and messages
    // queued meanwhile go out between batches. A flood of 600 goes out as 256, 256 and 88
    // messages.
    if (peer.outgoing.empty() && peer.flood_next < peer.flood_end) {
        std::vector<std::byte> batch;
        std::array<double, 17> values{};
        for (int i = 0; i < kFloodBatch && peer.flood_next < peer.flood_end; ++i) {
            values[8] = peer.flood_next++;
            const std::vector<std::byte> one = data_message(values);
            batch.insert(batch.end(), one.begin(), one.end());
        }
        {
            std::lock_guard lock(mutex_);
            peer.queued += batch.size();
        }
        peer.outgoing.push_back(std::move(batch));
    }
    if (peer.outgoing.empty()) return;
    peer.writing = true;
    // The buffer points into the front element, which must stay until the write completes. Adding
    // to the back of the deque does not move it, and it is removed only in the handler.
    peer.channel->write_all(asio::buffer(peer.outgoing.front()),
                            [this, &peer](boost::system::error_code error, std::size_t) {
                                peer.writing = false;
                                if (error) {
                                    // The client has gone: nothing more reaches it.
                                    peer.outgoing.clear();
                                    // Leaves the flood's range empty, so that a later write_next()
                                    // makes no new batch.
                                    peer.flood_end = peer.flood_next;
                                    return;
                                }
                                peer.outgoing.pop_front();
                                write_next(peer);
                            });
}

}  // namespace quilmora::testing
