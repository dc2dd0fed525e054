#pragma once

#include "sim/msfs/simconnect_api.h"

namespace quilmora::simconnect {

// The SimConnect client library, loaded at run time on the first open. Where it cannot be
// loaded (it is missing, or this is not Windows) every open fails, so the connector just reports
// not connected and keeps trying.
class SimConnectLibrary final : public SimConnectApi {
public:
    SimConnectLibrary() = default;
    ~SimConnectLibrary() override;
    SimConnectLibrary(const SimConnectLibrary&) = delete;
    SimConnectLibrary& operator=(const SimConnectLibrary&) = delete;

    // Whether the library is loaded, loading it first if need be.
    bool available();

    HResult open(Handle* handle, const char* name, void* window, std::uint32_t user_event,
                 void* event, std::uint32_t config_index) override;
    HResult add_to_data_definition(Handle handle, std::uint32_t define_id, const char* variable,
                                   const char* unit, std::uint32_t data_type, float epsilon,
                                   std::uint32_t datum_id) override;
    HResult clear_data_definition(Handle handle, std::uint32_t define_id) override;
    HResult request_data_on_sim_object(Handle handle, std::uint32_t request_id,
                                       std::uint32_t define_id, std::uint32_t object_id,
                                       std::uint32_t period, std::uint32_t flags,
                                       std::uint32_t origin, std::uint32_t interval,
                                       std::uint32_t limit) override;
    HResult request_system_state(Handle handle, std::uint32_t request_id,
                                 const char* state) override;
    HResult get_last_sent_packet_id(Handle handle, std::uint32_t* send_id) override;
    HResult get_next_dispatch(Handle handle, const std::byte** message,
                              std::uint32_t* size) override;
    HResult close(Handle handle) override;

private:
    bool load();
    void unload();

    void* module_ = nullptr;
    OpenFunction open_ = nullptr;
    AddToDataDefinitionFunction add_to_data_definition_ = nullptr;
    ClearDataDefinitionFunction clear_data_definition_ = nullptr;
    RequestDataOnSimObjectFunction request_data_on_sim_object_ = nullptr;
    RequestSystemStateFunction request_system_state_ = nullptr;
    GetLastSentPacketIdFunction get_last_sent_packet_id_ = nullptr;
    GetNextDispatchFunction get_next_dispatch_ = nullptr;
    CloseFunction close_ = nullptr;
};

// The process-wide library that real providers share.
SimConnectLibrary& simconnect_library();

}  // namespace quilmora::simconnect
