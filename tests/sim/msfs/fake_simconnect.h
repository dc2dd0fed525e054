#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "sim/msfs/simconnect_api.h"

namespace quilmora::testing {

namespace sc = simconnect;

// The bytes of one received message, sized exactly, so a read past its end is caught by ASan.
using Message = std::vector<std::byte>;

// A message of `kind`, `size` bytes long, zero after its header.
inline Message message_of_kind(std::uint32_t kind, std::size_t size = sizeof(sc::RecvHeader)) {
    const sc::RecvHeader header{static_cast<std::uint32_t>(size), 6, kind};
    Message bytes(std::max(size, sizeof header));
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.resize(size);
    return bytes;
}

// A data message for `request_id` of `define_id` with `count` values in `value_bytes` bytes,
// all zero after its fields.
inline Message empty_data_message(std::uint32_t request_id, std::uint32_t define_id,
                                  std::size_t count, std::size_t value_bytes) {
    sc::RecvSimObjectData fields{};
    fields.header.id = sc::kRecvSimObjectData;
    fields.header.size = static_cast<std::uint32_t>(sizeof fields + value_bytes);
    fields.define_id = define_id;
    fields.request_id = request_id;
    fields.entry_number = fields.out_of = 1;
    fields.define_count = static_cast<std::uint32_t>(count);
    Message bytes(fields.header.size);
    std::memcpy(bytes.data(), &fields, sizeof fields);
    return bytes;
}

// Data for `request_id` of `define_id`, with `values` as its values and their count.
inline Message data_message(std::uint32_t request_id, std::uint32_t define_id,
                            const std::vector<double>& values) {
    const std::size_t size = values.size() * sizeof(double);
    Message bytes = empty_data_message(request_id, define_id, values.size(), size);
    // An empty list may hold no storage at all, and memcpy takes no null pointer even for nothing.
    if (!values.empty()) std::memcpy(bytes.data() + sc::kDataValuesOffset, values.data(), size);
    return bytes;
}

inline Message data_message(const std::array<double, 17>& values, std::uint32_t define_id = 0) {
    return data_message(define_id, define_id, {values.begin(), values.end()});
}

// Data for `request_id` of `define_id` whose values are texts, each zero-padded to `width` bytes.
inline Message text_data_message(std::uint32_t request_id, std::uint32_t define_id,
                                 const std::vector<std::string>& texts, std::size_t width = 256) {
    Message bytes = empty_data_message(request_id, define_id, texts.size(), texts.size() * width);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::memcpy(bytes.data() + sc::kDataValuesOffset + i * width, texts[i].data(),
                    std::min(texts[i].size(), width));
    }
    return bytes;
}

inline Message exception_message(std::uint32_t exception, std::uint32_t send_id,
                                 std::uint32_t index = 1) {
    sc::RecvException fields{{sizeof fields, 6, sc::kRecvException}, exception, send_id, index};
    Message bytes(sizeof fields);
    std::memcpy(bytes.data(), &fields, sizeof fields);
    return bytes;
}

struct OpenCall {
    std::string name;
    void* window;
    std::uint32_t user_event;
    void* event;
    std::uint32_t config_index;
};

struct DefinitionCall {
    sc::Handle handle;
    std::uint32_t define_id;
    std::string variable;
    std::string unit;
    std::uint32_t data_type;
    float epsilon;
    std::uint32_t datum_id;
    std::uint32_t send_id;
    bool without_unit = false;
};

struct ClearCall {
    sc::Handle handle;
    std::uint32_t define_id;
    std::uint32_t send_id;
};

struct StateRequestCall {
    sc::Handle handle;
    std::uint32_t request_id;
    std::string state;
};

struct RequestCall {
    sc::Handle handle;
    std::uint32_t request_id, define_id, object_id, period, flags, origin, interval, limit;
    std::uint32_t send_id;
};

// Each call sends one message, numbered from 1 as the library does.
struct SendIds {
    std::uint32_t last = 0;
    std::uint32_t next() { return ++last; }
};

// A scripted stand-in for the SimConnect library: tests set what the calls answer and queue
// the messages the simulator would send, then read back every call that was made.
class FakeSimConnect final : public sc::SimConnectApi {
public:
    struct Dispatch {
        sc::HResult result;
        Message message;
    };

    // Script.
    sc::HResult open_result = sc::kFail;  // kOk: the simulator is running
    bool open_hands_out_handle = true;
    std::size_t failing_definition = SIZE_MAX;  // index into `definitions`
    sc::HResult request_result = sc::kOk;
    sc::HResult state_request_result = sc::kOk;
    bool answers_state_requests = false;  // as a live simulator, in its menus too
    std::deque<Dispatch> inbox;           // drained in order; empty answers "nothing waiting"

    void deliver(Message message) { inbox.push_back({sc::kOk, std::move(message)}); }
    void fail_dispatch(sc::HResult result) { inbox.push_back({result, {}}); }

    // Record.
    std::vector<OpenCall> opens;
    std::vector<DefinitionCall> definitions;
    std::vector<ClearCall> clears;
    std::vector<RequestCall> requests;
    std::vector<StateRequestCall> state_requests;
    std::vector<sc::Handle> closed;
    std::set<sc::Handle> open_handles;
    sc::Handle last_handle = nullptr;
    int dispatch_calls = 0;
    SendIds send_ids;

    // The calls for one definition, in order.
    std::vector<DefinitionCall> definitions_of(std::uint32_t define_id) const {
        std::vector<DefinitionCall> found;
        for (const auto& call : definitions) {
            if (call.define_id == define_id) found.push_back(call);
        }
        return found;
    }
    std::vector<RequestCall> requests_of(std::uint32_t define_id) const {
        std::vector<RequestCall> found;
        for (const auto& call : requests) {
            if (call.define_id == define_id) found.push_back(call);
        }
        return found;
    }

    sc::HResult open(sc::Handle* handle, const char* name, void* window, std::uint32_t user_event,
                     void* event, std::uint32_t config_index) override {
        opens.push_back({name, window, user_event, event, config_index});
        send_ids.next();
        *handle = nullptr;
        if (open_hands_out_handle) {
            *handle =
                reinterpret_cast<sc::Handle>(static_cast<std::uintptr_t>(0x1000 + opens.size()));
        }
        if (open_result == sc::kOk && *handle != nullptr) {
            open_handles.insert(*handle);
            last_handle = *handle;
        }
        return open_result;
    }

    sc::HResult add_to_data_definition(sc::Handle handle, std::uint32_t define_id,
                                       const char* variable, const char* unit,
                                       std::uint32_t data_type, float epsilon,
                                       std::uint32_t datum_id) override {
        expect_open(handle);
        // Texts are defined without a unit, which the library takes as a null pointer.
        definitions.push_back({handle, define_id, variable, unit == nullptr ? "" : unit, data_type,
                               epsilon, datum_id, send_ids.next(), unit == nullptr});
        return definitions.size() - 1 == failing_definition ? sc::kFail : sc::kOk;
    }

    sc::HResult clear_data_definition(sc::Handle handle, std::uint32_t define_id) override {
        expect_open(handle);
        clears.push_back({handle, define_id, send_ids.next()});
        return sc::kOk;
    }

    sc::HResult request_data_on_sim_object(sc::Handle handle, std::uint32_t request_id,
                                           std::uint32_t define_id, std::uint32_t object_id,
                                           std::uint32_t period, std::uint32_t flags,
                                           std::uint32_t origin, std::uint32_t interval,
                                           std::uint32_t limit) override {
        expect_open(handle);
        requests.push_back({handle, request_id, define_id, object_id, period, flags, origin,
                            interval, limit, send_ids.next()});
        return request_result;
    }

    sc::HResult request_system_state(sc::Handle handle, std::uint32_t request_id,
                                     const char* state) override {
        expect_open(handle);
        send_ids.next();
        state_requests.push_back({handle, request_id, state});
        if (answers_state_requests) deliver(message_of_kind(sc::kRecvSystemState, 284));
        return state_request_result;
    }

    sc::HResult get_last_sent_packet_id(sc::Handle handle, std::uint32_t* send_id) override {
        expect_open(handle);
        *send_id = send_ids.last;
        return sc::kOk;
    }

    sc::HResult get_next_dispatch(sc::Handle handle, const std::byte** message,
                                  std::uint32_t* size) override {
        expect_open(handle);
        ++dispatch_calls;
        *message = nullptr;
        *size = 0;
        if (inbox.empty()) return sc::kFail;
        current_ = std::move(inbox.front());
        inbox.pop_front();
        if (current_.result == sc::kOk) {
            *message = current_.message.data();
            *size = static_cast<std::uint32_t>(current_.message.size());
        }
        return current_.result;
    }

    sc::HResult close(sc::Handle handle) override {
        expect_open(handle);
        open_handles.erase(handle);
        closed.push_back(handle);
        return sc::kOk;
    }

private:
    void expect_open(sc::Handle handle) const {
        if (!open_handles.contains(handle)) ADD_FAILURE() << "call on a handle that is not open";
    }

    Dispatch current_;  // the library's buffer: valid until the next dispatch
};

}  // namespace quilmora::testing
