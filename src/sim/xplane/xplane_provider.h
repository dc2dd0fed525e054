#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "sim/provider.h"
#include "sim/sim_address.h"
#include "sim/xplane/udp_socket.h"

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

// Subscribes to seventeen datarefs over X-Plane's UDP interface and counts X-Plane as connected
// while datagrams keep arriving. Replies come from X-Plane's own sending port, so the socket
// takes datagrams from any port of X-Plane's host.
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

private:
    void subscribe();
    void send_table(std::int32_t frequency);
    void close_socket();
    bool subscription_is_due(MonoTime now) const;
    void drain();
    bool reply_is_fresh(MonoTime now) const;

    const Clock& clock_;
    const std::uint16_t port_;
    UdpSocketOpener open_socket_;

    AircraftState state_;
    MonoTime subscribed_at_;
    std::optional<MonoTime> last_reply_at_;
    std::unique_ptr<UdpSocket> socket_;
};

}  // namespace quilmora
