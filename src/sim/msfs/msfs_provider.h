#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "base/clock.h"
#include "sim/aircraft_state.h"
#include "sim/msfs/simconnect_api.h"
#include "sim/msfs/watched_definition.h"
#include "sim/provider.h"

namespace quilmora {

// The simulator sends about one message a second. A poll reads what is waiting up to this much
// work, each message counting at least the floor, so a burst of small messages is through in a
// poll or two and a flood cannot hold the worker; what is left waits for the next poll.
inline constexpr std::size_t kMsfsDrainBytesPerPoll = 1024 * 1024;
inline constexpr std::size_t kMsfsLeastMessageCost = 16;

// Reads the user's aircraft from the simulator through SimConnect: one data definition of
// seventeen variables, sent once a second, after it one of the watched variables, and one of the
// aircraft's identity, sent when it changes. Connected
// while the last data message of the seventeen is fresh.
// A connection from which nothing at all is heard for ten seconds is given up and opened anew:
// a system-state request every few seconds makes sure a live simulator always says something,
// in its menus too, where no aircraft data comes.
class MsfsProvider final : public SimProvider {
public:
    MsfsProvider(const Clock& clock, simconnect::SimConnectApi& api);
    // The same over a SimConnect client of its own (the network client for one address).
    MsfsProvider(const Clock& clock, std::unique_ptr<simconnect::SimConnectApi> own_api);
    ~MsfsProvider() override;
    MsfsProvider(const MsfsProvider&) = delete;
    MsfsProvider& operator=(const MsfsProvider&) = delete;

    void connect() override;
    SimReading poll() override;
    void disconnect() override;
    void watch(const WatchedVariables& variables) override;

private:
    enum class Next { keep_draining, end_connection };

    void open_connection();
    void close_connection();
    void end_connection();
    void drain();
    void check_liveness();
    bool ask_liveness();
    Next handle_message(std::span<const std::byte> message);
    void accept_data(std::span<const std::byte> message);
    bool register_data();
    SimReading current_reading();
    bool is_fresh() const;

    const Clock& clock_;
    std::unique_ptr<simconnect::SimConnectApi> own_api_;  // declared first: outlives api_'s use
    simconnect::SimConnectApi& api_;
    MsfsWatchedDefinition watched_;
    AircraftState state_;  // the seventeen; the watched values are `watched_`'s
    std::optional<AircraftIdentity> identity_;  // none until the simulator has told it
    simconnect::Handle connection_ = nullptr;   // null when no connection is open
    MonoTime last_attempt_at_;
    std::optional<MonoTime> last_data_at_;
    MonoTime last_heard_at_;  // the open, or the connection's last message
    // Why not connected: kept from the last failure until the simulator answers again, so that
    // each new attempt does not hide it.
    LinkReason link_ = LinkReason::no_data_yet;
    std::optional<MonoTime>
        last_asked_at_;  // the last liveness request; none before the open message
};

}  // namespace quilmora
