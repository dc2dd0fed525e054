#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quilmora {

// What the interface's rules look at: each variable they read, with the numbers they compare it
// against. A change that moves no watched variable across one of its numbers cannot move a tick,
// so the worker may hold it back a little and pass on only the newest.
class StateWatch {
public:
    using Thresholds = std::map<std::string, std::vector<double>, std::less<>>;

    explicit StateWatch(Thresholds thresholds) : thresholds_(std::move(thresholds)) {}

    // From {"variable": [number, ...], ...}; none when anything else is given.
    static std::optional<StateWatch> from_json(const nlohmann::json& variables);

    // Whether some watched variable differs between the two published states in presence, in
    // kind, in value when it is a boolean, or in its order against one of its numbers.
    bool noticeable(const nlohmann::ordered_json& before,
                    const nlohmann::ordered_json& after) const;

private:
    Thresholds thresholds_;
};

}  // namespace quilmora
