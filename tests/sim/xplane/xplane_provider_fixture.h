#pragma once

// The X-Plane provider on a fake clock, talking to a loopback peer that plays X-Plane, for the
// provider's tests.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "counting_socket.h"
#include "loopback_peer.h"
#include "sim/xplane/rref_codec.h"
#include "sim/xplane/xplane_provider.h"
#include "support/fake_clock.h"

namespace quilmora::xplane_test {

using namespace std::chrono_literals;
using testing::parse_requests;
using testing::rref_reply;
using testing::SeenRequest;

inline std::string state_json(const SimReading& reading) {
    return reading.state ? to_json(*reading.state).dump() : "no state";
}

// Checks that requests[from, from + 17) are the whole table at `frequency`, in index order and
// from one port; returns that port.
inline std::uint16_t expect_table(const std::vector<SeenRequest>& requests, std::size_t from,
                                  std::int32_t frequency) {
    EXPECT_GE(requests.size(), from + kRrefDatarefCount);
    if (requests.size() < from + kRrefDatarefCount) return 0;
    const std::uint16_t port = requests[from].from_port;
    for (std::int32_t index = 0; index < kRrefDatarefCount; ++index) {
        const SeenRequest& r = requests[from + static_cast<std::size_t>(index)];
        EXPECT_EQ(r.size, kRrefRequestSize);
        EXPECT_EQ(r.header, std::string("RREF", 5));
        EXPECT_EQ(r.frequency, frequency);
        EXPECT_EQ(r.index, index);
        EXPECT_EQ(r.path, rref_dataref_path(index));
        EXPECT_EQ(r.from_port, port) << "request " << index;
    }
    return port;
}

class XPlaneProviderTest : public ::testing::Test {
protected:
    // The requests received, leaving out the aircraft's identity rows, which have tests of
    // their own and otherwise only follow everything else.
    std::vector<SeenRequest> requests() {
        auto seen = all_requests();
        std::erase_if(seen,
                      [](const SeenRequest& r) { return r.index >= kXPlaneIdentityFirstIndex; });
        return seen;
    }
    std::vector<SeenRequest> all_requests() { return parse_requests(peer.received()); }

    // Connects and returns the port of the first subscription.
    std::uint16_t connect() {
        provider->connect();
        const auto seen = requests();
        EXPECT_EQ(seen.size(), 17u);
        return expect_table(seen, 0, 10);
    }

    // Expects the old subscription cancelled and a new one sent from another port.
    static std::uint16_t expect_resubscription(const std::vector<SeenRequest>& seen,
                                               std::uint16_t old_port) {
        EXPECT_EQ(seen.size(), 34u);
        EXPECT_EQ(expect_table(seen, 0, 0), old_port);
        const std::uint16_t port = expect_table(seen, 17, 10);
        EXPECT_NE(port, old_port);
        return port;
    }

    void reply(std::uint16_t port, const std::vector<std::uint8_t>& datagram) {
        peer.send_to(port, datagram);
    }

    // Polls at a standing fake time until `done` holds; a loopback datagram is normally
    // waiting as soon as it is sent, but nothing promises it.
    SimReading poll_until(const std::function<bool(const SimReading&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        SimReading reading = provider->poll();
        while (!done(reading) && std::chrono::steady_clock::now() < deadline) {
            reading = provider->poll();
        }
        return reading;
    }

    SimReading poll_until_connected() {
        return poll_until([](const SimReading& r) { return r.connected; });
    }

    testing::FakeClock clock;
    testing::LoopbackPeer peer = testing::LoopbackPeer::bind().value();
    testing::SocketLog sockets;
    std::unique_ptr<XPlaneProvider> provider = std::make_unique<XPlaneProvider>(
        clock, SimAddress{"127.0.0.1", peer.port()}, testing::counting_opener(sockets));
};

}  // namespace quilmora::xplane_test
