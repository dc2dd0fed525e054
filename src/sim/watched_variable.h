#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quilmora {

// The most variables a profile may watch beside the seventeen standard ones.
inline constexpr std::size_t kMostWatchedVariables = 1000;
inline constexpr std::size_t kLongestWatchedKey = 64;
inline constexpr std::size_t kLongestXPlaneAddress = 399;
inline constexpr std::size_t kLongestMsfsAddress = 255;

// An aircraft's own variable that its rules read: published under `key`, read from a dataref
// (optionally "name[i]") in X-Plane and from a SimVar ("NAME[:index][|unit]") or an L:var
// ("L:NAME[|unit]") in MSFS. A variable without an address for the running simulator stays absent.
struct WatchedVariable {
    std::string key;
    std::optional<std::string> xplane;
    std::optional<std::string> msfs;

    bool operator==(const WatchedVariable&) const = default;
};

using WatchedVariables = std::vector<WatchedVariable>;

// A SimVar or L:var split for a data definition: the name with its index, and the unit
// ("Number" when none is given).
struct MsfsVariableAddress {
    std::string name;
    std::string unit;
};

MsfsVariableAddress msfs_variable_address(std::string_view address);

// The set named by {"variables":[{"key","xplane"?,"msfs"?}, ...]}, or why it is refused: a
// standard key, a duplicate or malformed key, no address, a malformed address, too many, or
// anything but a list.
Result<WatchedVariables> watched_variables_from_json(const nlohmann::json& args);

// A watched variable the simulator cannot give, as the page is told of it.
struct VariableProblem {
    std::string key;
    std::string source;   // "xplane" or "msfs"
    std::string problem;  // the simulator's words, or ours when it gave none

    bool operator==(const VariableProblem&) const = default;
};

nlohmann::ordered_json to_json(const VariableProblem& problem);

}  // namespace quilmora
