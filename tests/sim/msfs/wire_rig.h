#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "fake_simconnect_server.h"
#include "net/byte_stream.h"
#include "net/tcp_stream.h"
#include "sim/msfs/msfs_data.h"
#include "sim/msfs/msfs_provider.h"
#include "sim/msfs/wire_client.h"

namespace quilmora::testing {

// Gear handle down, flaps 15°, 2500 ft, everything else 0.0.
constexpr std::array<double, 17> kReference{1.0, 15.0, 0, 0, 0, 0, 0, 0, 2500.0};

// What the client's streams did, counted where the provider cannot see.
struct StreamLog {
    int opens = 0;
    int receives = 0;
    std::size_t sent = 0;
    std::size_t received = 0;
    std::size_t largest_receive = 0;  // the room a single receive was given
    // The most a send takes between two receives, as a socket whose buffer empties only as
    // fast as a distant simulator reads: unbounded unless a test narrows it.
    std::size_t send_window = SIZE_MAX;
    std::size_t window_left = SIZE_MAX;
};

class LoggingStream final : public ByteStream {
public:
    LoggingStream(std::unique_ptr<ByteStream> stream, StreamLog& log)
        : stream_(std::move(stream)), log_(log) {}
    State state() override { return stream_->state(); }
    std::optional<std::size_t> send(std::span<const std::byte> bytes) override {
        const auto taken = bytes.first(std::min(bytes.size(), log_.window_left));
        if (taken.empty()) return 0;
        const auto sent = stream_->send(taken);
        log_.sent += sent.value_or(0);
        log_.window_left -= sent.value_or(0);
        return sent;
    }
    std::optional<std::size_t> receive(std::span<std::byte> buffer) override {
        ++log_.receives;
        log_.window_left = log_.send_window;
        log_.largest_receive = std::max(log_.largest_receive, buffer.size());
        const auto read = stream_->receive(buffer);
        log_.received += read.value_or(0);
        return read;
    }

private:
    std::unique_ptr<ByteStream> stream_;
    StreamLog& log_;
};

inline ByteStreamOpener logging(ByteStreamOpener open, StreamLog& log) {
    return [open = std::move(open), &log]() -> std::unique_ptr<ByteStream> {
        ++log.opens;
        std::unique_ptr<ByteStream> stream = open();
        if (stream == nullptr) return nullptr;
        return std::make_unique<LoggingStream>(std::move(stream), log);
    };
}

// Polls until `done` holds for a reading. The deadline is real because bytes travel between
// polls; the fake clock stands still meanwhile, so it never decides a test.
inline bool poll_until(SimProvider& provider, const std::function<bool(const SimReading&)>& done,
                       std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done(provider.poll())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline bool is_connected(const SimReading& reading) {
    return reading.connected;
}

// How a client reaches a fake server: TCP to its port, or its pipe.
using Reach = std::function<ByteStreamOpener(const FakeSimConnectServer&)>;

// The provider on a wire client, talking to a fake simulator over a real connection.
struct Rig {
    Rig(const Clock& clock, std::unique_ptr<FakeSimConnectServer> fake, const Reach& reach)
        : server_owned(std::move(fake)),
          server(*server_owned),
          wire(logging(reach(server), streams)),
          provider(clock, wire) {}

    // Waits for the open, the seventeen definitions, the data request, the identity's two
    // definitions and its request, and the first liveness request on `connection`.
    bool registered(int connection) {
        return poll_until(provider, [&](const SimReading&) {
            return server.messages_of(connection).size() == 1 + kMsfsVariables.size() + 1 + 3 + 1;
        });
    }

    // Polls without moving the clock until the first connection, while it is the only one,
    // carries nothing more either way: the server has read all the client sent and the client
    // has read all the server queued.
    bool settled() {
        return poll_until(provider, [&](const SimReading&) {
            return server.bytes_read(1) == streams.sent &&
                   server.bytes_queued(1) == streams.received;
        });
    }

    // Connects, registers on the first connection and takes the reference data.
    void start_receiving() {
        provider.connect();
        ASSERT_TRUE(registered(1));
        ASSERT_TRUE(server.send_data(kReference));
        ASSERT_TRUE(poll_until(provider, is_connected));
    }

    std::unique_ptr<FakeSimConnectServer> server_owned;
    FakeSimConnectServer& server;
    StreamLog streams;
    simconnect::WireClient wire;
    MsfsProvider provider;
};

// The provider over TCP to a fake simulator on a loopback address.
struct TcpRig : Rig {
    explicit TcpRig(const Clock& clock, std::uint32_t protocol = simconnect::kProtocolMsfs2020,
                    const char* address = "127.0.0.1")
        : Rig(clock, std::make_unique<FakeSimConnectServer>(protocol, address),
              [host = std::string(address)](const FakeSimConnectServer& server) {
                  return [host, port = server.port()] { return open_tcp_stream(host, port); };
              }) {}
};

}  // namespace quilmora::testing
