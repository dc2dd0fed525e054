#include "sim/worker.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "sim/provider_factory.h"

namespace quilmora {

constexpr std::chrono::nanoseconds kPassPause{100'000'000};
// How long a change that moves no tick may wait for a newer one: ten passes, a second.
constexpr int kHeldPasses = 10;

SimWorker::SimWorker(std::shared_ptr<SimControl> control, EventSink& sink, ProviderFactory make,
                     Sleeper& sleeper)
    : control_(std::move(control)), sink_(sink), make_(std::move(make)), sleeper_(sleeper) {}

void SimWorker::pass() {
    const SimSource selected = control_->selected();
    auto address = control_->address(selected);
    if (selected != current_ || address != current_address_)
        switch_to(selected, std::move(address));

    if (active_) {
        give_watched_if_changed();
        SimReading reading = active_->poll();
        if (reading.connected != last_connected_) {
            // A held state came before the change of connection.
            if (held_) publish_held();
            if (!reading.connected) forget_state_and_identity();
            publish(kSimStatusEvent, to_json(SimStatus{current_, reading.connected}));
            last_connected_ = reading.connected;
        }
        tell_connection(reading.connected ? LinkReason::connected : reading.link);
        offer_identity(reading);
        for (const auto& problem : reading.problems) {
            publish(kVariableProblemEvent, to_json(problem));
        }
        if (reading.state && (!last_state_ || !publishes_the_same(*last_state_, *reading.state))) {
            offer_state(to_json(*reading.state));
            last_state_ = std::move(reading.state);
        }
        if (held_ && ++passes_held_ >= kHeldPasses) publish_held();
    }
    sleeper_.sleep(kPassPause);
}

// A new set is a new pointer: an unchanged one costs the provider nothing.
void SimWorker::give_watched_if_changed() {
    auto watched = control_->watched();
    if (watched == watched_given_) return;
    active_->watch(*watched);
    watched_given_ = std::move(watched);
}

// In flight most states move only the altitude and the airspeed past no number a rule compares
// them with; each still costs the pages a delivery. Such a state waits up to a second for a
// newer one; any state that may move a tick goes at once, and the newest always goes.
void SimWorker::offer_state(nlohmann::ordered_json state) {
    const auto watch = control_->watch();
    if (sent_state_ && watch && !watch->noticeable(*sent_state_, state)) {
        if (!held_) passes_held_ = 0;
        held_ = std::move(state);
        return;
    }
    held_.reset();
    publish_state(std::move(state));
}

void SimWorker::publish_held() {
    publish_state(*std::exchange(held_, std::nullopt));
}

void SimWorker::publish_state(nlohmann::ordered_json state) {
    publish(kAircraftStateEvent, state);
    sent_state_ = std::move(state);
}

void SimWorker::offer_identity(const SimReading& reading) {
    if (!reading.connected || !reading.identity || reading.identity == sent_identity_) return;
    sent_identity_ = reading.identity;
    publish(kAircraftIdentityEvent, to_json(current_, sent_identity_));
}

// The pages drop their state when the link goes: whatever comes back is sent again, even the
// same values.
void SimWorker::forget_state_and_identity() {
    forget_identity(current_);
    last_state_.reset();
    sent_state_.reset();
}

// The pages may be showing an aircraft the source no longer has; both values go back to null.
void SimWorker::forget_identity(SimSource source) {
    if (!sent_identity_) return;
    sent_identity_.reset();
    publish(kAircraftIdentityEvent, to_json(source, std::nullopt));
}

void SimWorker::run(std::stop_token stop) {
    while (!stop.stop_requested()) pass();
}

void SimWorker::switch_to(SimSource source, std::optional<SimAddress> address) {
    // The old link is released before the new one opens: both may want the same port.
    if (active_) active_->disconnect();
    forget_identity(current_);
    std::unique_ptr<SimProvider> next = make_(source, address);
    active_.reset();
    if (next) {
        watched_given_ = control_->watched();
        next->watch(*watched_given_);
        next->connect();
    }
    publish(kSimStatusEvent, to_json(SimStatus{source, false}));
    current_ = source;
    current_address_ = std::move(address);
    active_ = std::move(next);
    sent_connection_.reset();
    tell_connection(LinkReason::no_data_yet);
    last_connected_ = false;
    last_state_.reset();
    sent_state_.reset();
    held_.reset();
}

// Published when the reason changes, so a pilot waiting for a simulator sees why at once.
void SimWorker::tell_connection(LinkReason reason) {
    std::optional<SimAddress> address = current_address_;
    if (!address && active_) address = active_->default_address();
    SimConnection connection{current_, reason,
                             address ? std::optional(address->text()) : std::nullopt};
    if (connection == sent_connection_) return;
    publish(kSimConnectionEvent, to_json(connection));
    sent_connection_ = std::move(connection);
}

void SimWorker::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    try {
        sink_.publish(event, payload);
    } catch (...) {
        // A closing window may refuse events; the value still counts as published.
    }
}

namespace {

// The pause between passes, cut short when the worker is to stop.
class StoppableSleeper final : public Sleeper {
public:
    explicit StoppableSleeper(std::stop_token stop) : stop_(std::move(stop)) {}

    void sleep(std::chrono::nanoseconds duration) override {
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, stop_, duration, [] { return false; });
    }

private:
    std::stop_token stop_;
    std::mutex mutex_;
    std::condition_variable_any woken_;
};

}  // namespace

WorkerThread::WorkerThread(std::shared_ptr<SimControl> control, std::shared_ptr<EventSink> sink,
                           std::chrono::nanoseconds mock_start)
    : thread_(
          [control = std::move(control), sink = std::move(sink), mock_start](std::stop_token stop) {
              SteadyClock clock;
              StoppableSleeper sleeper(stop);
              SimWorker worker(
                  control, *sink,
                  [&clock, mock_start](SimSource source, const std::optional<SimAddress>& address) {
                      return make_provider(source, clock, address, mock_start);
                  },
                  sleeper);
              worker.run(stop);
          }) {}

WorkerThread::~WorkerThread() {
    stop();
}

void WorkerThread::stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

}  // namespace quilmora
