#include "sim/msfs/wire_client.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "net/tcp_stream.h"

namespace quilmora::simconnect {
namespace {

// A client message's header: size, protocol, this mark with the message type, and a send id
// that the simulator's exception messages refer to.
constexpr std::uint32_t kClientMessageMark = 0xF0000000u;
constexpr std::uint32_t kTypeOpen = 0x01;
constexpr std::uint32_t kTypeAddToDataDefinition = 0x0C;
constexpr std::uint32_t kTypeClearDataDefinition = 0x0D;
constexpr std::uint32_t kTypeRequestDataOnSimObject = 0x0E;
constexpr std::uint32_t kTypeRequestSystemState = 0x35;

// Names and units travel in zero-padded fields of this width.
constexpr std::size_t kStringField = 256;

// The open message names the client library it speaks for: MSFS 2020's SDK, by its protocol
// tag ("KH" backwards between zeros) and version 11.0, build 62651.3.
constexpr std::array<std::uint8_t, 4> kOpenTag{0x00, 'H', 'K', 0x00};
constexpr std::array<std::uint32_t, 4> kLibraryVersion{11, 0, 62651, 3};

// Every definition we ask data for holds at least one 64-bit value, which the provider reads
// after the data message's fields; a shorter data message is not what the simulator sends.
constexpr std::size_t kSmallestDataMessage = kDataValuesOffset + sizeof(double);

std::uint32_t read_word(const std::byte* bytes) {
    return std::to_integer<std::uint32_t>(bytes[0]) |
           std::to_integer<std::uint32_t>(bytes[1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[2]) << 16 |
           std::to_integer<std::uint32_t>(bytes[3]) << 24;
}

// One client message, little-endian as the protocol has it.
class MessageWriter {
public:
    explicit MessageWriter(std::uint32_t type) {
        word(0);  // the size, known at the end
        word(kProtocolMsfs2020);
        word(kClientMessageMark | type);
        word(0);  // the send id, given when queued
    }

    MessageWriter& word(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::byte>(value >> shift));
        }
        return *this;
    }

    MessageWriter& real(float value) { return word(std::bit_cast<std::uint32_t>(value)); }

    MessageWriter& raw(std::span<const std::uint8_t> values) {
        for (const std::uint8_t value : values) bytes_.push_back(static_cast<std::byte>(value));
        return *this;
    }

    // Cut where needed so that the field always ends in a zero.
    MessageWriter& text(const char* text, std::size_t width) {
        const std::size_t length = text == nullptr ? 0 : ::strnlen(text, width - 1);
        const auto* first = reinterpret_cast<const std::byte*>(text);
        bytes_.insert(bytes_.end(), first, first + length);
        bytes_.resize(bytes_.size() + width - length);
        return *this;
    }

    std::vector<std::byte> finish(std::uint32_t send_id) && {
        put_word(0, static_cast<std::uint32_t>(bytes_.size()));
        put_word(12, send_id);
        return std::move(bytes_);
    }

private:
    void put_word(std::size_t offset, std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_[offset++] = static_cast<std::byte>(value >> shift);
        }
    }

    std::vector<std::byte> bytes_;
};

}  // namespace

// One connection to the simulator: the messages waiting to go out and a bounded buffer of
// what has come in. The first failure is kept and answered to every later call.
class WireClient::Connection {
public:
    explicit Connection(std::unique_ptr<ByteStream> stream)
        : stream_(std::move(stream)), incoming_(std::make_unique<std::byte[]>(kWireBufferLimit)) {}

    HResult queue(MessageWriter&& message) {
        if (failure_ != kOk) return failure_;
        std::vector<std::byte> bytes = std::move(message).finish(next_send_id_++);
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(sent_));
        sent_ = 0;
        // A simulator that takes none of our bytes is not one we can talk to.
        if (outgoing_.size() + bytes.size() > kWireBufferLimit) return fail(kLinkLost);
        outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
        const HResult driven = drive();
        return driven == kFail ? kOk : driven;  // still connecting: the bytes wait
    }

    std::uint32_t last_send_id() const { return next_send_id_ - 1; }

    HResult next(const std::byte** message, std::uint32_t* size) {
        if (const HResult driven = drive(); driven != kOk) return driven;
        // The message handed out last is done with now.
        begin_ += handed_out_;
        handed_out_ = 0;
        std::uint32_t length = 0;
        HResult front = check_front(length);
        if (front == kFail) {
            if (const HResult read = read_more(); read != kOk) return read;
            front = check_front(length);
        }
        if (front != kOk) return front;
        *message = incoming_.get() + begin_;
        *size = length;
        handed_out_ = length;
        return kOk;
    }

private:
    HResult fail(HResult failure) {
        failure_ = failure;
        stream_.reset();
        return failure;
    }

    // kOk once connected with everything sent that the stream takes now; kFail while the
    // connect is going on.
    HResult drive() {
        if (failure_ != kOk) return failure_;
        switch (stream_->state()) {
            case ByteStream::State::connecting:
                return kFail;
            case ByteStream::State::failed:
                return fail(kLinkLost);
            case ByteStream::State::refused:
                return fail(kRefused);
            case ByteStream::State::connected:
                break;
        }
        while (sent_ < outgoing_.size()) {
            const auto sent = stream_->send(std::span(outgoing_).subspan(sent_));
            if (!sent) return fail(kLinkLost);
            if (*sent == 0) break;
            sent_ += *sent;
        }
        if (sent_ == outgoing_.size()) {
            outgoing_.clear();
            sent_ = 0;
        }
        return kOk;
    }

    // kOk when a whole message waits at the front of the buffer, kFail while it is still
    // arriving, kBadMessage when what is there cannot be a message.
    HResult check_front(std::uint32_t& length) {
        const std::size_t waiting = end_ - begin_;
        if (waiting < sizeof(RecvHeader)) return kFail;
        const std::byte* front = incoming_.get() + begin_;
        length = read_word(front);
        const std::uint32_t id = read_word(front + offsetof(RecvHeader, id));
        if (length < sizeof(RecvHeader)) return fail(kBadMessage);
        if (length > kWireBufferLimit) return fail(kBadMessage);
        if (id == kRecvSimObjectData && length < kSmallestDataMessage) return fail(kBadMessage);
        return waiting >= length ? kOk : kFail;
    }

    // One read of what has arrived, into the room behind the unfinished message. Moving that
    // message to the front first leaves room for all of it, as no message exceeds the buffer.
    HResult read_more() {
        if (begin_ > 0) {
            std::memmove(incoming_.get(), incoming_.get() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        const auto read =
            stream_->receive(std::span(incoming_.get() + end_, kWireBufferLimit - end_));
        if (!read) return fail(kLinkLost);
        end_ += *read;
        return kOk;
    }

    std::unique_ptr<ByteStream> stream_;  // null once failed
    HResult failure_ = kOk;
    std::uint32_t next_send_id_ = 1;
    std::vector<std::byte> outgoing_;
    std::size_t sent_ = 0;  // of `outgoing_`
    std::unique_ptr<std::byte[]> incoming_;
    std::size_t begin_ = 0;  // the front of what has not been handed out
    std::size_t end_ = 0;
    std::size_t handed_out_ = 0;  // the length of the message at `begin_` handed out last
};

WireClient::WireClient(ByteStreamOpener opener) : opener_(std::move(opener)) {}

WireClient::WireClient(std::string host, std::uint16_t port)
    : WireClient([host = std::move(host), port] { return open_tcp_stream(host, port); }) {}

WireClient::~WireClient() = default;

// The window, event and configuration arguments select how the client library signals and
// which configured simulator it reaches; here the opener decides where and the caller polls.
HResult WireClient::open(Handle* handle, const char* name, void*, std::uint32_t, void*,
                         std::uint32_t) {
    if (handle == nullptr) return kFail;
    *handle = nullptr;
    connection_.reset();
    std::unique_ptr<ByteStream> stream = opener_();
    if (stream == nullptr) return kFail;
    connection_ = std::make_unique<Connection>(std::move(stream));

    MessageWriter message(kTypeOpen);
    message.text(name, kStringField).word(0).raw(kOpenTag);
    for (const std::uint32_t part : kLibraryVersion) message.word(part);
    if (const HResult queued = connection_->queue(std::move(message)); queued != kOk) {
        connection_.reset();
        return queued;
    }
    *handle = connection_.get();
    return kOk;
}

HResult WireClient::add_to_data_definition(Handle handle, std::uint32_t define_id,
                                           const char* variable, const char* unit,
                                           std::uint32_t data_type, float epsilon,
                                           std::uint32_t datum_id) {
    Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    MessageWriter message(kTypeAddToDataDefinition);
    message.word(define_id)
        .text(variable, kStringField)
        .text(unit, kStringField)
        .word(data_type)
        .real(epsilon)
        .word(datum_id);
    return connection->queue(std::move(message));
}

HResult WireClient::clear_data_definition(Handle handle, std::uint32_t define_id) {
    Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    MessageWriter message(kTypeClearDataDefinition);
    message.word(define_id);
    return connection->queue(std::move(message));
}

HResult WireClient::request_data_on_sim_object(Handle handle, std::uint32_t request_id,
                                               std::uint32_t define_id, std::uint32_t object_id,
                                               std::uint32_t period, std::uint32_t flags,
                                               std::uint32_t origin, std::uint32_t interval,
                                               std::uint32_t limit) {
    Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    MessageWriter message(kTypeRequestDataOnSimObject);
    message.word(request_id)
        .word(define_id)
        .word(object_id)
        .word(period)
        .word(flags)
        .word(origin)
        .word(interval)
        .word(limit);
    return connection->queue(std::move(message));
}

HResult WireClient::request_system_state(Handle handle, std::uint32_t request_id,
                                         const char* state) {
    Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    MessageWriter message(kTypeRequestSystemState);
    message.word(request_id).text(state, kStringField);
    return connection->queue(std::move(message));
}

HResult WireClient::get_last_sent_packet_id(Handle handle, std::uint32_t* send_id) {
    if (send_id == nullptr) return kFail;
    const Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    *send_id = connection->last_send_id();
    return kOk;
}

HResult WireClient::get_next_dispatch(Handle handle, const std::byte** message,
                                      std::uint32_t* size) {
    if (message == nullptr || size == nullptr) return kFail;
    *message = nullptr;
    *size = 0;
    Connection* connection = find(handle);
    if (connection == nullptr) return kNotOpen;
    return connection->next(message, size);
}

HResult WireClient::close(Handle handle) {
    if (find(handle) == nullptr) return kNotOpen;
    connection_.reset();
    return kOk;
}

WireClient::Connection* WireClient::find(Handle handle) const {
    if (handle == nullptr || handle != connection_.get()) return nullptr;
    return connection_.get();
}

}  // namespace quilmora::simconnect
