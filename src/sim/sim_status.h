#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

enum class SimSource { mock, xplane, msfs, none };

std::string_view to_string(SimSource source);

struct SimStatus {
    SimSource source = SimSource::none;
    bool connected = false;
};

nlohmann::ordered_json to_json(const SimStatus& status);

// Why a link is where it is, in the words the pilot is told: the simulator's host refused the
// connection, nothing came back, it answered but sent no aircraft data yet, or data flows.
enum class LinkReason { no_data_yet, no_answer, refused, connected };

std::string_view to_string(LinkReason reason);

// What `sim-status` says, explained: the reason, and where the source is tried (none for the
// demo and for a simulator reached on this computer without an address).
struct SimConnection {
    SimSource source = SimSource::none;
    LinkReason reason = LinkReason::no_data_yet;
    std::optional<std::string> address;

    bool operator==(const SimConnection&) const = default;
};

// {source, state, reason, address}: the state is "connected", "connecting" while nothing is
// known to be wrong, or "disconnected" while the reason says what is.
nlohmann::ordered_json to_json(const SimConnection& connection);

}  // namespace quilmora
