#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.h"
#include "sim/provider.h"
#include "sim/sim_address.h"
#include "sim/xplane/udp_socket.h"
#include "sim/xplane/watched_datarefs.h"
#include "sim/xplane/xplane_identity.h"

namespace quilmora {

// X-Plane's own default; another host or port is set with set_sim_address.
inline constexpr std::uint16_t kXPlanePort = 49000;
inline constexpr double kXPlaneReplyFreshSeconds = 3.0;
inline constexpr double kXPlaneSubscriptionSpacingSeconds = 2.0;
// A poll reads what is waiting up to this much work, each datagram counting at least the floor:
// a burst of small datagrams ahead of the data is through in one poll, where the system's own
// queue may hold thousands, and a flood cannot hold the worker; the rest waits for the next poll.
inline constexpr std::size_t kXPlaneDrainBytesPerPoll = 256 * 1024;
inline constexpr std::size_t kXPlaneLeastDatagramCost = 64;
// X-Plane reads about this many requests a frame and drops the rest: a poll sends no more, and
// a long list of watched datarefs goes out over the following polls.
inline constexpr std::size_t kXPlaneRequestsPerPoll = 140;

// Subscribes to seventeen datarefs, to the watched ones and, once a second, to the bytes that
// name the aircraft over X-Plane's UDP interface and
// counts X-Plane as connected while datagrams keep arriving. UDP tells nothing of a peer that is
// not there: silence past the freshness limit is reported as no answer. Replies come from X-Plane's
// own sending port, so the socket takes datagrams from any port of X-Plane's host.
class XPlaneProvider final : public SimProvider {
public:
    // `address` holds a numeric host. Without an opener, the platform's socket for that host.
    explicit XPlaneProvider(const Clock& clock, SimAddress address = {"127.0.0.1", kXPlanePort},
                            UdpSocketOpener open_socket = {});
    ~XPlaneProvider() override;
    XPlaneProvider(const XPlaneProvider&) = delete;
    XPlaneProvider& operator=(const XPlaneProvider&) = delete;

    void connect() override;
    SimReading poll() override;
    void disconnect() override;
    // Asks for the variables added and cancels those dropped, over the next polls.
    void watch(const WatchedVariables& variables) override;
    std::optional<SimAddress> default_address() const override { return address_; }

private:
    struct Request {
        std::int32_t frequency;
        std::int32_t index;
    };

    void subscribe();
    void send_pending();
    bool applies(Request request) const;
    void send(Request request);
    std::optional<std::string_view> path_of(std::int32_t index) const;
    void close_socket();
    bool subscription_is_due(MonoTime now) const;
    void drain();
    bool reply_is_fresh(MonoTime now) const;
    LinkReason silence_reason(MonoTime now) const;

    const Clock& clock_;
    const SimAddress address_;
    const std::uint16_t port_;
    UdpSocketOpener open_socket_;

    AircraftState state_;
    WatchedDatarefs watched_;
    XPlaneIdentityRows identity_;
    std::deque<Request> pending_;
    std::map<std::int32_t, std::string> asked_;  // index -> path, sent and not yet cancelled
    std::size_t sent_since_poll_ = 0;
    MonoTime subscribed_at_;
    MonoTime connected_at_;
    std::optional<MonoTime> last_reply_at_;
    std::unique_ptr<UdpSocket> socket_;
};

}  // namespace quilmora
