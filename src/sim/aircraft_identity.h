#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "sim/sim_status.h"

namespace quilmora {

// Which aircraft the simulator has loaded: its ICAO type designator and its title, each
// absent when the simulator does not give it.
struct AircraftIdentity {
    std::optional<std::string> icao;
    std::optional<std::string> title;

    bool operator==(const AircraftIdentity&) const = default;
};

// `{"source", "icao", "title"}`; no identity gives both values null, as after a disconnect.
nlohmann::ordered_json to_json(SimSource source, const std::optional<AircraftIdentity>& identity);

// Text from byte values as a simulator streams them one float per byte. A zero ends the text;
// a value that is not a whole byte from 1 to 255 is dropped, and the bytes are kept as they are
// (the simulators send ASCII, and UTF-8 passes through unchanged).
std::string text_from_bytes(std::span<const float> bytes);

}  // namespace quilmora
