#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/clock.h"
#include "base/event_sink.h"
#include "sim/provider.h"
#include "sim/sim_control.h"

namespace quilmora {

// Makes the provider of a source for the address set for it (none: the source's default).
using ProviderFactory =
    std::function<std::unique_ptr<SimProvider>(SimSource, const std::optional<SimAddress>&)>;

// Runs the selected source and publishes what changed. Lives on its own thread; nothing here
// knows a simulator, only the provider interface.
class SimWorker {
public:
    SimWorker(std::shared_ptr<SimControl> control, EventSink& sink, ProviderFactory make,
              Sleeper& sleeper);

    // One pass: pick up the selection and its address, hand the provider a changed set of
    // watched variables, poll, publish changes, problems and a changed reason for the link's
    // state, then sleep 100 ms. A new address for
    // the running source connects again at once. A change that the interface's watch says moves no
    // tick may be held back for up to a second.
    void pass();
    // Passes until `stop` is requested.
    void run(std::stop_token stop);

private:
    void switch_to(SimSource source, std::optional<SimAddress> address);
    void give_watched_if_changed();
    void publish(std::string_view event, const nlohmann::ordered_json& payload);
    void offer_state(nlohmann::ordered_json state);
    void publish_state(nlohmann::ordered_json state);
    void publish_held();
    void offer_identity(const SimReading& reading);
    void forget_identity(SimSource source);
    void forget_state_and_identity();
    void tell_connection(LinkReason reason);

    std::shared_ptr<SimControl> control_;
    EventSink& sink_;
    ProviderFactory make_;
    Sleeper& sleeper_;

    SimSource current_ = SimSource::none;
    std::optional<SimAddress> current_address_;
    std::unique_ptr<SimProvider> active_;
    std::shared_ptr<const WatchedVariables> watched_given_;  // the set `active_` last had
    bool last_connected_ = false;
    std::optional<AircraftState> last_state_;
    std::optional<nlohmann::ordered_json> sent_state_;  // the last state published
    std::optional<nlohmann::ordered_json> held_;        // a newer one that moves no tick
    int passes_held_ = 0;
    std::optional<AircraftIdentity> sent_identity_;  // the last identity published, if known
    std::optional<SimConnection> sent_connection_;   // the last connection published
};

// The real worker (the providers on the monotonic clock, 100 ms between passes) on a thread of
// its own, until it is stopped. `mock_start`: where the mock's cycle begins.
class WorkerThread {
public:
    WorkerThread(std::shared_ptr<SimControl> control, std::shared_ptr<EventSink> sink,
                 std::chrono::nanoseconds mock_start = {});
    ~WorkerThread();  // stop()
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Cuts the pause short, lets the pass under way end, and joins: nothing is published after.
    void stop();

private:
    std::jthread thread_;
};

}  // namespace quilmora
