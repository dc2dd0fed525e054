#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/byte_stream.h"
#include "sim/msfs/simconnect_api.h"

namespace quilmora::simconnect {

// The protocol numbers in the second word of every message. We speak MSFS 2020's, which
// MSFS 2024 serves as well; the simulator's messages are taken whichever of the two they carry.
constexpr std::uint32_t kProtocolMsfs2020 = 5;
constexpr std::uint32_t kProtocolMsfs2024 = 6;

// The failures beside kFail ("nothing waiting"). Each means the connection cannot go on and
// has to be closed; the provider then opens a new one by its usual rule.
constexpr HResult kNotOpen = static_cast<HResult>(0x80070006u);     // E_HANDLE
constexpr HResult kLinkLost = static_cast<HResult>(0x8007006Du);    // broken pipe
constexpr HResult kBadMessage = static_cast<HResult>(0x8007000Du);  // invalid data

// The most a message may be, and so the most that waits in either direction.
constexpr std::size_t kWireBufferLimit = 64 * 1024;

// SimConnect spoken natively over a byte stream: TCP to a simulator's address, or the named pipe
// of the simulator on this computer where the client library is not at hand. The messages are
// the same on both. It keeps one connection at a time; no call ever waits.
class WireClient final : public SimConnectApi {
public:
    // Each open starts a new connection with `opener`.
    explicit WireClient(ByteStreamOpener opener);
    // Over TCP. `host` is an IPv4 or IPv6 literal: names must be looked up before, off the worker.
    WireClient(std::string host, std::uint16_t port);
    ~WireClient() override;
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Starts the connect and queues the open message: kOk with a handle unless the connect
    // failed at once (kRefused where nothing listens). Ends a connection that is still open.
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
    // The send id given to the last message queued, the open's included.
    HResult get_last_sent_packet_id(Handle handle, std::uint32_t* send_id) override;
    // Finishes the connect, sends what is queued, reads what has arrived, and hands out the next
    // whole message, valid until the next call.
    HResult get_next_dispatch(Handle handle, const std::byte** message,
                              std::uint32_t* size) override;
    HResult close(Handle handle) override;

private:
    class Connection;

    Connection* find(Handle handle) const;

    ByteStreamOpener opener_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace quilmora::simconnect
