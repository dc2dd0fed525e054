#include "sim/xplane/xplane_provider.h"

#include <array>

#include "sim/drain_budget.h"
#include "sim/xplane/rref_codec.h"

namespace quilmora {

XPlaneProvider::XPlaneProvider(const Clock& clock, SimAddress address, UdpSocketOpener open_socket)
    : clock_(clock),
      port_(address.port),
      open_socket_(open_socket ? std::move(open_socket)
                               : [host = address.host] { return open_udp_socket(host); }),
      subscribed_at_(clock.now()) {}

XPlaneProvider::~XPlaneProvider() {
    close_socket();
}

void XPlaneProvider::connect() {
    state_ = AircraftState{};
    last_reply_at_.reset();
    subscribe();
}

SimReading XPlaneProvider::poll() {
    if (subscription_is_due(clock_.now())) subscribe();
    drain();
    if (!reply_is_fresh(clock_.now())) return {std::nullopt, false};
    return {state_, true};
}

void XPlaneProvider::disconnect() {
    close_socket();
}

void XPlaneProvider::subscribe() {
    close_socket();
    socket_ = open_socket_();
    if (socket_) send_table(kRrefSubscribeFrequency);
    subscribed_at_ = clock_.now();
}

void XPlaneProvider::send_table(std::int32_t frequency) {
    for (std::int32_t index = 0; index < kRrefDatarefCount; ++index) {
        // A request that does not go out is left to the next subscription.
        socket_->send_to(port_, rref_table_request(frequency, index));
    }
}

// X-Plane keeps streaming to a subscribed port until told otherwise, also once the port is
// closed; cancelling first leaves nothing behind.
void XPlaneProvider::close_socket() {
    if (!socket_) return;
    send_table(kRrefCancelFrequency);
    socket_.reset();
}

bool XPlaneProvider::subscription_is_due(MonoTime now) const {
    const bool silent =
        !last_reply_at_ || seconds_between(*last_reply_at_, now) > kXPlaneReplyFreshSeconds;
    return silent && seconds_between(subscribed_at_, now) > kXPlaneSubscriptionSpacingSeconds;
}

void XPlaneProvider::drain() {
    if (!socket_) return;
    std::array<std::uint8_t, kRrefReceiveBuffer> buffer;
    DrainBudget budget(kXPlaneDrainBytesPerPoll, kXPlaneLeastDatagramCost);
    while (!budget.used_up()) {
        const auto length = socket_->receive(buffer);
        if (!length) return;
        budget.spend(*length);
        decode_rref_reply(std::span(buffer.data(), *length), state_);
        // Any datagram, even one that is not a reply, shows that X-Plane is there.
        last_reply_at_ = clock_.now();
    }
}

bool XPlaneProvider::reply_is_fresh(MonoTime now) const {
    return last_reply_at_ && seconds_between(*last_reply_at_, now) <= kXPlaneReplyFreshSeconds;
}

}  // namespace quilmora
