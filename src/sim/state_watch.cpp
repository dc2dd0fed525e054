#include "sim/state_watch.h"

#include <cmath>

namespace quilmora {

namespace {

// Where a value stands against each number: below, on or above; a value that is not a number
// (absent, null for NaN, a boolean) stands apart and is compared as it is.
bool same_standing(const nlohmann::ordered_json* a, const nlohmann::ordered_json* b,
                   const std::vector<double>& thresholds) {
    if (!a || !b) return a == b;
    if (!a->is_number() || !b->is_number()) return *a == *b;
    const double x = a->get<double>();
    const double y = b->get<double>();
    for (const double t : thresholds) {
        if ((x < t) != (y < t) || (x == t) != (y == t)) return false;
    }
    return true;
}

const nlohmann::ordered_json* member(const nlohmann::ordered_json& state, const std::string& key) {
    const auto found = state.find(key);
    return found == state.end() ? nullptr : &*found;
}

}  // namespace

std::optional<StateWatch> StateWatch::from_json(const nlohmann::json& variables) {
    if (!variables.is_object()) return std::nullopt;
    Thresholds thresholds;
    for (const auto& [name, numbers] : variables.items()) {
        if (!numbers.is_array()) return std::nullopt;
        auto& list = thresholds[name];
        for (const auto& number : numbers) {
            if (!number.is_number() || !std::isfinite(number.get<double>())) return std::nullopt;
            list.push_back(number.get<double>());
        }
    }
    return StateWatch(std::move(thresholds));
}

bool StateWatch::noticeable(const nlohmann::ordered_json& before,
                            const nlohmann::ordered_json& after) const {
    for (const auto& [name, numbers] : thresholds_) {
        if (!same_standing(member(before, name), member(after, name), numbers)) return true;
    }
    return false;
}

}  // namespace quilmora
