#pragma once

#include <cstddef>
#include <cstdint>

// Our own declarations of the part of the SimConnect client API that the connector uses,
// written from its public reference: eight functions, the message kinds and the byte layout of
// the messages we read.
namespace quilmora::simconnect {

using Handle = void*;
using HResult = std::int32_t;  // a Windows HRESULT: zero is success, negative is failure

constexpr HResult kOk = 0;
// The generic failure (E_FAIL); GetNextDispatch also answers it when no message is waiting.
constexpr HResult kFail = static_cast<HResult>(0x80004005u);
// Nothing listens at the simulator's address (WSAECONNREFUSED as an HRESULT): told to the pilot
// apart from other failures, since it usually means a wrong port.
constexpr HResult kRefused = static_cast<HResult>(0x8007274Du);

// Enumeration values of the API, by their position in its enumerations.
constexpr std::uint32_t kDataTypeFloat64 = 4;
constexpr std::uint32_t kDataTypeString256 = 9;
constexpr std::uint32_t kObjectIdUser = 0;
constexpr std::uint32_t kPeriodNever = 0;
constexpr std::uint32_t kPeriodSecond = 4;
constexpr std::uint32_t kRequestFlagDefault = 0;
constexpr std::uint32_t kRequestFlagChanged = 1;  // sent when a value changes, and once at first
constexpr std::uint32_t kUnused = 0xFFFFFFFFu;

// The message kinds (the receive header's `id`) that the connector tells apart.
enum RecvId : std::uint32_t {
    kRecvNull = 0,
    kRecvException = 1,
    kRecvOpen = 2,
    kRecvQuit = 3,
    kRecvEvent = 4,
    kRecvEventFilename = 6,
    kRecvEventFrame = 7,
    kRecvSimObjectData = 8,
    kRecvSystemState = 15,
    kRecvAirportList = 18,
    kRecvVorList = 19,
    kRecvNdbList = 20,
    kRecvWaypointList = 21,
};

// Every message starts with this header; all fields are 32-bit words.
struct RecvHeader {
    std::uint32_t size;  // of the whole message, in bytes
    std::uint32_t version;
    std::uint32_t id;  // a RecvId
};

// A data message: these fields, then the values of the data definition.
struct RecvSimObjectData {
    RecvHeader header;
    std::uint32_t request_id;
    std::uint32_t object_id;
    std::uint32_t define_id;
    std::uint32_t flags;
    std::uint32_t entry_number;
    std::uint32_t out_of;
    std::uint32_t define_count;
};

constexpr std::size_t kDataValuesOffset = sizeof(RecvSimObjectData);
static_assert(sizeof(RecvHeader) == 12 && kDataValuesOffset == 40);

// The simulator's refusal of one of our messages, which it names by its send id.
struct RecvException {
    RecvHeader header;
    std::uint32_t exception;  // what went wrong, by its position in the API's enumeration
    std::uint32_t send_id;
    std::uint32_t index;  // the refused argument, where the simulator can tell
};

static_assert(sizeof(RecvException) == 24);

#if defined(_WIN32)
#define QUILMORA_SIMCONNECT_CALL __stdcall
#else
#define QUILMORA_SIMCONNECT_CALL
#endif

// The exported functions, as the library's ABI has them.
using OpenFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle* handle, const char* name,
                                                        void* window, std::uint32_t user_event,
                                                        void* event, std::uint32_t config_index);
using AddToDataDefinitionFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(
    Handle handle, std::uint32_t define_id, const char* variable, const char* unit,
    std::uint32_t data_type, float epsilon, std::uint32_t datum_id);
using ClearDataDefinitionFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle handle,
                                                                       std::uint32_t define_id);
using RequestDataOnSimObjectFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(
    Handle handle, std::uint32_t request_id, std::uint32_t define_id, std::uint32_t object_id,
    std::uint32_t period, std::uint32_t flags, std::uint32_t origin, std::uint32_t interval,
    std::uint32_t limit);
using GetNextDispatchFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle handle,
                                                                   RecvHeader** message,
                                                                   std::uint32_t* size);
using RequestSystemStateFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle handle,
                                                                      std::uint32_t request_id,
                                                                      const char* state);
using GetLastSentPacketIdFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle handle,
                                                                       std::uint32_t* send_id);
using CloseFunction = HResult(QUILMORA_SIMCONNECT_CALL*)(Handle handle);

// The seam the provider talks to: the eight functions with their arguments unchanged, so the
// real one only forwards and a test fake can check every argument.
class SimConnectApi {
public:
    virtual ~SimConnectApi() = default;
    virtual HResult open(Handle* handle, const char* name, void* window, std::uint32_t user_event,
                         void* event, std::uint32_t config_index) = 0;
    virtual HResult add_to_data_definition(Handle handle, std::uint32_t define_id,
                                           const char* variable, const char* unit,
                                           std::uint32_t data_type, float epsilon,
                                           std::uint32_t datum_id) = 0;
    // Empties a data definition, so that it can be built anew.
    virtual HResult clear_data_definition(Handle handle, std::uint32_t define_id) = 0;
    virtual HResult request_data_on_sim_object(Handle handle, std::uint32_t request_id,
                                               std::uint32_t define_id, std::uint32_t object_id,
                                               std::uint32_t period, std::uint32_t flags,
                                               std::uint32_t origin, std::uint32_t interval,
                                               std::uint32_t limit) = 0;
    // Asks for a state of the simulator itself (e.g. "Sim"), answered by a system-state message
    // whatever the simulator is doing: the connector's proof that the other end is alive.
    virtual HResult request_system_state(Handle handle, std::uint32_t request_id,
                                         const char* state) = 0;
    // The send id of the last message of `handle`, which an exception message names.
    virtual HResult get_last_sent_packet_id(Handle handle, std::uint32_t* send_id) = 0;
    // `message` points into the library's buffer, valid until the next call on `handle`.
    virtual HResult get_next_dispatch(Handle handle, const std::byte** message,
                                      std::uint32_t* size) = 0;
    virtual HResult close(Handle handle) = 0;
};

}  // namespace quilmora::simconnect
