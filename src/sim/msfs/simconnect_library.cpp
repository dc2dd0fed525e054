/*
 * Passes SimConnect calls on to SimConnect.dll through function pointers looked up at run time.
 * Opening a connection loads the library if needed; the other calls never load it and return kFail
 * while their pointer is null. Loading is all or nothing: the module handle and the eight pointers
 * are either set together or null together. Off Windows loading always fails, and so does every
 * open.
 */
#include "sim/msfs/simconnect_library.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quilmora::simconnect {

namespace {

#if defined(_WIN32)
// GetProcAddress gives null for a missing export and the casts keep it null, which is what load()
// tests for. Nothing checks the signature: Function must match the export's parameters and calling
// convention.
template <class Function>
Function resolve(void* module, const char* name) {
    // Through a plain function pointer, the one cast the compiler accepts between unrelated types.
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}
#endif

}  // namespace

SimConnectLibrary::~SimConnectLibrary() {
    unload();
}

// Called only while module_ is null; loading over a held module would lose the handle that
// unload() has to free.
bool SimConnectLibrary::load() {
#if defined(_WIN32)
    // The program's folder and the system folders only: never the working directory or PATH,
    // from which a stranger's DLL could be picked up.
    HMODULE module = LoadLibraryExW(L"SimConnect.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) return false;
    // Stored before the lookups, so that unload() can free the module when one of them fails.
    module_ = module;
    open_ = resolve<OpenFunction>(module_, "SimConnect_Open");
    add_to_data_definition_ =
        resolve<AddToDataDefinitionFunction>(module_, "SimConnect_AddToDataDefinition");
    clear_data_definition_ =
        resolve<ClearDataDefinitionFunction>(module_, "SimConnect_ClearDataDefinition");
    request_data_on_sim_object_ =
        resolve<RequestDataOnSimObjectFunction>(module_, "SimConnect_RequestDataOnSimObject");
    request_system_state_ =
        resolve<RequestSystemStateFunction>(module_, "SimConnect_RequestSystemState");
    get_last_sent_packet_id_ =
        resolve<GetLastSentPacketIdFunction>(module_, "SimConnect_GetLastSentPacketID");
    get_next_dispatch_ = resolve<GetNextDispatchFunction>(module_, "SimConnect_GetNextDispatch");
    close_ = resolve<CloseFunction>(module_, "SimConnect_Close");
    if (open_ && add_to_data_definition_ && clear_data_definition_ && request_data_on_sim_object_ &&
        request_system_state_ && get_last_sent_packet_id_ && get_next_dispatch_ && close_) {
        return true;
    }
    unload();  // a library without all eight functions is not one we can talk to
#endif
    return false;
}

// The pointers lead into the module's code and must not outlive it, so they are cleared along with
// the handle. A null module_ also makes the next available() try again.
void SimConnectLibrary::unload() {
#if defined(_WIN32)
    if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
#endif
    module_ = nullptr;
    open_ = nullptr;
    add_to_data_definition_ = nullptr;
    clear_data_definition_ = nullptr;
    request_data_on_sim_object_ = nullptr;
    request_system_state_ = nullptr;
    get_last_sent_packet_id_ = nullptr;
    get_next_dispatch_ = nullptr;
    close_ = nullptr;
}

// A failed load is not remembered, so each call made while the library is absent tries the DLL
// again.
bool SimConnectLibrary::available() {
    return module_ != nullptr || load();
}

HResult SimConnectLibrary::open(Handle* handle, const char* name, void* window,
                                std::uint32_t user_event, void* event, std::uint32_t config_index) {
    *handle = nullptr;
    // Loaded on demand, so a simulator installed while the program runs is found later.
    if (!available()) return kFail;
    // open_ cannot be null here, since load() succeeds only with every pointer found.
    return open_(handle, name, window, user_event, event, config_index);
}

HResult SimConnectLibrary::add_to_data_definition(Handle handle, std::uint32_t define_id,
                                                  const char* variable, const char* unit,
                                                  std::uint32_t data_type, float epsilon,
                                                  std::uint32_t datum_id) {
    // No load is tried here: a usable handle comes only from open(), which has loaded the library
    // already.
    if (add_to_data_definition_ == nullptr) return kFail;
    return add_to_data_definition_(handle, define_id, variable, unit, data_type, epsilon, datum_id);
}

HResult SimConnectLibrary::clear_data_definition(Handle handle, std::uint32_t define_id) {
    if (clear_data_definition_ == nullptr) return kFail;
    return clear_data_definition_(handle, define_id);
}

HResult SimConnectLibrary::request_data_on_sim_object(Handle handle, std::uint32_t request_id,
                                                      std::uint32_t define_id,
                                                      std::uint32_t object_id, std::uint32_t period,
                                                      std::uint32_t flags, std::uint32_t origin,
                                                      std::uint32_t interval, std::uint32_t limit) {
    if (request_data_on_sim_object_ == nullptr) return kFail;
    return request_data_on_sim_object_(handle, request_id, define_id, object_id, period, flags,
                                       origin, interval, limit);
}

HResult SimConnectLibrary::request_system_state(Handle handle, std::uint32_t request_id,
                                                const char* state) {
    if (request_system_state_ == nullptr) return kFail;
    return request_system_state_(handle, request_id, state);
}

HResult SimConnectLibrary::get_last_sent_packet_id(Handle handle, std::uint32_t* send_id) {
    // On this path send_id is left as the caller set it, so only the result tells whether it holds
    // an id.
    if (get_last_sent_packet_id_ == nullptr) return kFail;
    return get_last_sent_packet_id_(handle, send_id);
}

HResult SimConnectLibrary::get_next_dispatch(Handle handle, const std::byte** message,
                                             std::uint32_t* size) {
    *message = nullptr;
    *size = 0;
    if (get_next_dispatch_ == nullptr) return kFail;
    RecvHeader* received = nullptr;
    // The library writes a RecvHeader pointer, so it gets a local of that type, handed on as
    // bytes. The message itself is not copied. If no pointer is written, the caller sees null.
    const HResult result = get_next_dispatch_(handle, &received, size);
    *message = reinterpret_cast<const std::byte*>(received);
    return result;
}

// Ends the connection only; the module stays loaded for the next open().
HResult SimConnectLibrary::close(Handle handle) {
    if (close_ == nullptr) return kFail;
    return close_(handle);
}

SimConnectLibrary& simconnect_library() {
    // Never destroyed: the detached worker may still hold a connection while the process exits.
    static auto* library = new SimConnectLibrary();
    return *library;
}

}  // namespace quilmora::simconnect
