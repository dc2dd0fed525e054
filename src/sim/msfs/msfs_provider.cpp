#include "sim/msfs/msfs_provider.h"

#include <algorithm>
#include <cstring>

#include "sim/drain_budget.h"
#include "sim/msfs/msfs_data.h"
#include "sim/msfs/msfs_identity.h"

namespace quilmora {

namespace sc = simconnect;

namespace {

constexpr const char* kClientName = "Quilmora";
constexpr std::uint32_t kDefinitionId = 0;
constexpr std::uint32_t kRequestId = kDefinitionId;
constexpr std::uint32_t kLivenessRequestId = 1;
constexpr const char* kLivenessState = "Sim";
constexpr double kFreshSeconds = 3.0;
constexpr double kOpenSpacingSeconds = 2.0;
constexpr double kLivenessRequestSeconds = 3.0;
// Three unanswered liveness requests: the simulator is hung or the link died without closing.
constexpr double kSilenceLimitSeconds = 10.0;

// A refusal is told as such; any other failure to reach the simulator is silence.
LinkReason failure_reason(sc::HResult result) {
    return result == sc::kRefused ? LinkReason::refused : LinkReason::no_answer;
}

template <class T>
T read_front(std::span<const std::byte> bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

}  // namespace

MsfsProvider::MsfsProvider(const Clock& clock, sc::SimConnectApi& api)
    : clock_(clock),
      api_(api),
      watched_(api_),
      last_attempt_at_(clock.now()),
      last_heard_at_(clock.now()) {}

MsfsProvider::MsfsProvider(const Clock& clock, std::unique_ptr<sc::SimConnectApi> own_api)
    : clock_(clock),
      own_api_(std::move(own_api)),
      api_(*own_api_),
      watched_(api_),
      last_attempt_at_(clock.now()),
      last_heard_at_(clock.now()) {}

MsfsProvider::~MsfsProvider() {
    close_connection();
}

void MsfsProvider::connect() {
    state_ = AircraftState{};
    identity_.reset();
    watched_.forget_values();
    last_data_at_.reset();
    close_connection();
    link_ = LinkReason::no_data_yet;
    last_attempt_at_ = clock_.now();
    open_connection();
}

SimReading MsfsProvider::poll() {
    if (connection_ == nullptr &&
        seconds_between(last_attempt_at_, clock_.now()) > kOpenSpacingSeconds) {
        last_attempt_at_ = clock_.now();
        open_connection();
    }
    if (connection_ != nullptr) drain();
    if (connection_ != nullptr && !watched_.advance()) end_connection();
    if (connection_ != nullptr) check_liveness();
    return current_reading();
}

void MsfsProvider::disconnect() {
    close_connection();
}

void MsfsProvider::watch(const WatchedVariables& variables) {
    watched_.watch(variables);
}

SimReading MsfsProvider::current_reading() {
    SimReading reading;
    reading.problems = watched_.take_problems();
    reading.link = link_;
    if (!is_fresh()) return reading;
    reading.connected = true;
    reading.identity = identity_;
    reading.state = state_;
    reading.state->watched = watched_.values();
    return reading;
}

void MsfsProvider::open_connection() {
    sc::Handle handle = nullptr;
    const sc::HResult result = api_.open(&handle, kClientName, nullptr, 0, nullptr, 0);
    // Registration waits for the simulator's open message.
    if (result != sc::kOk || handle == nullptr) {
        link_ = failure_reason(result);
        return;
    }
    connection_ = handle;
    last_heard_at_ = clock_.now();
    last_asked_at_.reset();
}

void MsfsProvider::close_connection() {
    if (connection_ == nullptr) return;
    api_.close(connection_);
    connection_ = nullptr;
    watched_.detach();
}

// The values in `state_` survive; only `connect` clears them. The identity does not: another
// aircraft may be loaded by the time the next connection's data comes.
void MsfsProvider::end_connection() {
    close_connection();
    last_data_at_.reset();
    identity_.reset();
}

void MsfsProvider::drain() {
    DrainBudget budget(kMsfsDrainBytesPerPoll, kMsfsLeastMessageCost);
    while (!budget.used_up()) {
        const std::byte* data = nullptr;
        std::uint32_t size = 0;
        const sc::HResult result = api_.get_next_dispatch(connection_, &data, &size);
        if (result == sc::kFail) return;  // nothing waiting
        if (result != sc::kOk) {
            // Any other failure means the link itself is gone, as when the simulator dies
            // without a quit message; a fresh connection is the only way back.
            link_ = failure_reason(result);
            end_connection();
            return;
        }
        last_heard_at_ = clock_.now();
        budget.spend(size);
        const auto message = data == nullptr ? std::span<const std::byte>() : std::span(data, size);
        if (handle_message(message) == Next::end_connection) {
            end_connection();
            return;
        }
    }
}

// A connection that has said nothing for too long is given up; the next poll opens another.
void MsfsProvider::check_liveness() {
    const MonoTime now = clock_.now();
    if (seconds_between(last_heard_at_, now) > kSilenceLimitSeconds) {
        link_ = LinkReason::no_answer;
        end_connection();
        return;
    }
    if (last_asked_at_ && seconds_between(*last_asked_at_, now) >= kLivenessRequestSeconds &&
        !ask_liveness()) {
        end_connection();
    }
}

bool MsfsProvider::ask_liveness() {
    last_asked_at_ = clock_.now();
    return api_.request_system_state(connection_, kLivenessRequestId, kLivenessState) == sc::kOk;
}

// What we cannot use is dropped and the drain goes on: the budget, not the message, ends it.
MsfsProvider::Next MsfsProvider::handle_message(std::span<const std::byte> message) {
    // Too short to say what it is: dropped unread.
    if (message.size() < sizeof(sc::RecvHeader)) return Next::keep_draining;
    const auto header = read_front<sc::RecvHeader>(message);
    // Read no further than the message says it is long.
    message = message.first(std::min<std::size_t>(message.size(), header.size));

    switch (header.id) {
        case sc::kRecvOpen:
            // The simulator answered: what is missing now is its data.
            link_ = LinkReason::no_data_yet;
            // A connection that refuses a call is broken and will never deliver data.
            if (!register_data() || !ask_liveness()) return Next::end_connection;
            watched_.attach(connection_);  // defined from the end of this poll on
            return Next::keep_draining;
        case sc::kRecvException:
            // A watched variable the simulator does not know is the profile's problem; any other
            // refusal leaves the connection in a state we cannot tell.
            return watched_.take_exception(message) ? Next::keep_draining : Next::end_connection;
        case sc::kRecvSimObjectData:
            accept_data(message);
            return Next::keep_draining;
        case sc::kRecvNull:
        case sc::kRecvSystemState:
        case sc::kRecvEvent:
        case sc::kRecvEventFilename:
        case sc::kRecvEventFrame:
        case sc::kRecvAirportList:
        case sc::kRecvVorList:
        case sc::kRecvNdbList:
        case sc::kRecvWaypointList:
            return Next::keep_draining;
        default:  // quit, or a kind we never asked for
            return Next::end_connection;
    }
}

// The watched definition's data is `watched_`'s to judge; data for any other definition, or
// without all seventeen values after its header, is dropped.
void MsfsProvider::accept_data(std::span<const std::byte> message) {
    if (message.size() < sc::kDataValuesOffset) return;
    const auto fields = read_front<sc::RecvSimObjectData>(message);
    const auto values = message.subspan(sc::kDataValuesOffset);
    if (fields.define_id == kMsfsWatchedDefinitionId) {
        watched_.accept_data(fields, values);
        return;
    }
    if (fields.define_id == kMsfsIdentityDefinitionId) {
        if (auto identity = decode_msfs_identity(values)) identity_ = std::move(identity);
        return;
    }
    if (fields.define_id != kDefinitionId || values.size() < kMsfsDataSize) return;
    state_ = decode_msfs_data(values.first<kMsfsDataSize>());
    last_data_at_ = clock_.now();
}

bool MsfsProvider::register_data() {
    for (const MsfsVariable& variable : kMsfsVariables) {
        const sc::HResult result =
            api_.add_to_data_definition(connection_, kDefinitionId, variable.name, variable.unit,
                                        sc::kDataTypeFloat64, 0.0f, sc::kUnused);
        if (result != sc::kOk) return false;
    }
    return api_.request_data_on_sim_object(connection_, kRequestId, kDefinitionId,
                                           sc::kObjectIdUser, sc::kPeriodSecond,
                                           sc::kRequestFlagDefault, 0, 0, 0) == sc::kOk &&
           register_msfs_identity(api_, connection_);
}

bool MsfsProvider::is_fresh() const {
    return last_data_at_ && seconds_between(*last_data_at_, clock_.now()) <= kFreshSeconds;
}

}  // namespace quilmora
