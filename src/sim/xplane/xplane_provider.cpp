#include "sim/xplane/xplane_provider.h"

#include <array>

#include "sim/drain_budget.h"
#include "sim/xplane/rref_codec.h"

namespace quilmora {

XPlaneProvider::XPlaneProvider(const Clock& clock, SimAddress address, UdpSocketOpener open_socket)
    : clock_(clock),
      address_(address),
      port_(address.port),
      open_socket_(open_socket ? std::move(open_socket)
                               : [host = address.host] { return open_udp_socket(host); }),
      subscribed_at_(clock.now()),
      connected_at_(clock.now()) {}

XPlaneProvider::~XPlaneProvider() {
    close_socket();
}

void XPlaneProvider::connect() {
    state_ = AircraftState{};
    last_reply_at_.reset();
    connected_at_ = clock_.now();
    subscribe();
}

SimReading XPlaneProvider::poll() {
    if (subscription_is_due(clock_.now())) {
        subscribe();
    } else {
        send_pending();
    }
    // What connect() sent counts against the first poll: it runs in the same pass.
    sent_since_poll_ = 0;
    drain();
    if (!reply_is_fresh(clock_.now())) {
        SimReading silent{std::nullopt, false};
        silent.link = silence_reason(clock_.now());
        return silent;
    }
    AircraftState state = state_;
    state.watched = watched_.values();
    SimReading reading{std::move(state), true};
    reading.identity = identity_.identity();
    return reading;
}

void XPlaneProvider::disconnect() {
    close_socket();
}

void XPlaneProvider::watch(const WatchedVariables& variables) {
    const auto change = watched_.replace(variables);
    // Without a socket there is nothing to change: the next subscription asks for the whole set.
    if (!socket_) return;
    // What the new set made moot goes, so that a page changing its set often grows no queue.
    std::erase_if(pending_, [this](const Request& request) { return !applies(request); });
    for (const auto index : change.dropped) {
        if (asked_.contains(index)) pending_.push_back({kRrefCancelFrequency, index});
    }
    for (const auto index : change.added) pending_.push_back({kRrefSubscribeFrequency, index});
}

// A new socket, so a new port for X-Plane to stream to: everything is asked for again, the
// table first, and what the watched datarefs held is forgotten, since they may no longer exist.
void XPlaneProvider::subscribe() {
    close_socket();
    watched_.forget_values();
    identity_.forget_values();
    socket_ = open_socket_();
    if (socket_) {
        for (std::int32_t index = 0; index < kRrefDatarefCount; ++index) {
            pending_.push_back({kRrefSubscribeFrequency, index});
        }
        for (const auto index : watched_.indexes()) {
            pending_.push_back({kRrefSubscribeFrequency, index});
        }
        for (const auto index : identity_.indexes()) {
            pending_.push_back({kXPlaneIdentityFrequency, index});
        }
        send_pending();
    }
    subscribed_at_ = clock_.now();
}

void XPlaneProvider::send_pending() {
    while (socket_ && sent_since_poll_ < kXPlaneRequestsPerPoll && !pending_.empty()) {
        const Request request = pending_.front();
        pending_.pop_front();
        if (!applies(request)) continue;
        send(request);
        ++sent_since_poll_;
    }
}

// Whether a queued request still means something: a variable dropped before it was asked for is
// not asked for, and a cancellation needs a subscription to cancel.
bool XPlaneProvider::applies(Request request) const {
    if (request.frequency == kRrefCancelFrequency) return asked_.contains(request.index);
    return path_of(request.index).has_value();
}

// A request that does not go out is left to the next subscription.
void XPlaneProvider::send(Request request) {
    if (request.frequency == kRrefCancelFrequency) {
        const auto asked = asked_.find(request.index);
        socket_->send_to(port_, rref_request(kRrefCancelFrequency, asked->first, asked->second));
        asked_.erase(asked);
        return;
    }
    const std::string_view path = *path_of(request.index);
    socket_->send_to(port_, rref_request(request.frequency, request.index, path));
    asked_.insert_or_assign(request.index, std::string(path));
}

std::optional<std::string_view> XPlaneProvider::path_of(std::int32_t index) const {
    if (index < kRrefDatarefCount) return rref_dataref_path(index);
    if (auto path = identity_.path(index)) return path;
    return watched_.path(index);
}

// X-Plane keeps streaming to a subscribed port until told otherwise, also once the port is
// closed; cancelling first leaves nothing behind. Nothing may wait for a later poll here.
void XPlaneProvider::close_socket() {
    if (!socket_) return;
    for (const auto& [index, path] : asked_) {
        socket_->send_to(port_, rref_request(kRrefCancelFrequency, index, path));
    }
    asked_.clear();
    pending_.clear();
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
        for_each_rref_value(std::span(buffer.data(), *length), [this](std::uint32_t index,
                                                                      float value) {
            if (!store_rref_table_value(index, value, state_) && !watched_.store(index, value)) {
                identity_.store(index, value);
            }
        });
        // Any datagram, even one that is not a reply, shows that X-Plane is there.
        last_reply_at_ = clock_.now();
    }
}

// A new link is given as long to answer as a live one may stay silent.
LinkReason XPlaneProvider::silence_reason(MonoTime now) const {
    const bool new_link =
        !last_reply_at_ && seconds_between(connected_at_, now) <= kXPlaneReplyFreshSeconds;
    return new_link ? LinkReason::no_data_yet : LinkReason::no_answer;
}

bool XPlaneProvider::reply_is_fresh(MonoTime now) const {
    return last_reply_at_ && seconds_between(*last_reply_at_, now) <= kXPlaneReplyFreshSeconds;
}

}  // namespace quilmora
