#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "sim/aircraft_state.h"
#include "sim/clock.h"
#include "sim/msfs/simconnect_api.h"
#include "sim/provider.h"

namespace quilmora {

// Reads the user's aircraft from the simulator through SimConnect: one data definition of
// seventeen variables, sent once a second. Connected while the last data message is fresh.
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

private:
    enum class Next { keep_draining, stop_draining, end_connection };

    void open_connection();
    void close_connection();
    void end_connection();
    void drain();
    Next handle_message(std::span<const std::byte> message);
    Next accept_data(std::span<const std::byte> message);
    bool register_data();
    bool is_fresh() const;

    const Clock& clock_;
    std::unique_ptr<simconnect::SimConnectApi> own_api_;  // declared first: outlives api_'s use
    simconnect::SimConnectApi& api_;
    AircraftState state_;
    simconnect::Handle connection_ = nullptr;  // null when no connection is open
    MonoTime last_attempt_at_;
    std::optional<MonoTime> last_data_at_;
};

}  // namespace quilmora
