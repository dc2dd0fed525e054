#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/msfs/simconnect_api.h"
#include "sim/watched_variable.h"

namespace quilmora {

// Beside the standard definition (0) and its two requests: the data's (0) and liveness's (1).
inline constexpr std::uint32_t kMsfsWatchedDefinitionId = 1;
inline constexpr std::uint32_t kMsfsWatchedFirstRequestId = 2;

// Additions to the watched definition made in one poll. The wire client holds at most 64 KiB
// waiting to go out and an addition is 544 bytes: a poll's 64 (35 KiB) fit there beside the
// standard registration (10 KiB) when the socket takes none of them at once, and the largest
// set, 1,000 variables, is registered in 16 polls, under two seconds of the worker's passes.
inline constexpr std::size_t kMsfsAdditionsPerPoll = 64;

// The watched variables that have an MSFS address, as a data definition of their own after the
// standard one: each a 64-bit float in its unit, asked for on the user's aircraft once a second.
// The simulator leaves out a variable it refuses and says so in an exception naming the
// addition's send id; that variable becomes a problem, told once, and the definition is built
// anew without it so that no other value moves to its place. Each build asks under a request id
// of its own, so data laid out for an earlier one is told apart and dropped. A refusal to stop or
// clear a definition being replaced (one whose every variable was refused) changes nothing.
class MsfsWatchedDefinition {
public:
    using Values = std::vector<std::pair<std::string, std::optional<double>>>;

    explicit MsfsWatchedDefinition(simconnect::SimConnectApi& api);

    // Replaces the set; a changed one is defined anew. A variable kept with the same address
    // keeps its value until the new definition's data comes.
    void watch(const WatchedVariables& variables);
    // The connection on which the standard definition has just been registered, or none.
    void attach(simconnect::Handle connection);
    void detach();
    // One poll's share of the work on the attached connection: the definition to be replaced
    // undone, the next variables added, then the data asked for. False when the simulator
    // refuses a call, after which the connection cannot go on.
    bool advance();
    // Whether the exception message is about one of our additions on this connection, or
    // about undoing a definition.
    bool take_exception(std::span<const std::byte> message);
    // Data of the current build with a value for each of its variables fills them; any other
    // is dropped.
    void accept_data(const simconnect::RecvSimObjectData& fields,
                     std::span<const std::byte> values);

    // Every variable of the set in watch order; absent until received.
    const Values& values() const { return values_; }
    void forget_values();
    // The variables refused since the last call.
    std::vector<VariableProblem> take_problems();

private:
    struct Addition {
        std::string key;
        std::string address;
    };

    void start_build();
    bool undo();
    bool definable(std::size_t position) const;
    bool add(std::size_t position);
    // The last message sent, an addition or (with none) an undoing; false when the library
    // cannot tell its send id.
    bool remember(std::optional<Addition> addition);
    void refuse(const Addition& addition, std::uint32_t exception);
    std::uint32_t request_id() const { return kMsfsWatchedFirstRequestId + generation_; }

    simconnect::SimConnectApi& api_;
    simconnect::Handle connection_ = nullptr;
    WatchedVariables variables_;
    Values values_;              // in the order of `variables_`
    std::vector<bool> refused_;  // by the simulator, in the order of `variables_`
    std::vector<VariableProblem> problems_;

    // The definition on the connection.
    std::vector<std::size_t> layout_;  // positions in `variables_` of the values, as added
    std::size_t next_ = 0;             // the position in `variables_` to add next
    std::uint32_t generation_ = 0;
    bool rebuild_ = false;    // the definition on the connection is to be replaced
    bool defined_ = false;    // something was added since the last clear
    bool requested_ = false;  // under the current request id
    std::map<std::uint32_t, std::optional<Addition>> sent_;  // by send id
};

}  // namespace quilmora
