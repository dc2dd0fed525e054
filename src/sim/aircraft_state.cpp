/*
 * Compares aircraft states, writes them as JSON and sets their variables by key, with one table
 * tying each standard key to its member. Comparison, output and assignment walk that table first
 * and then turn to the watched variables, which are key and value pairs carried by the state
 * itself. Values are optional throughout: an unset one is left out of the JSON and differs from
 * any set one.
 */
#include "sim/aircraft_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <variant>

namespace quilmora {
namespace {

using BoolField = std::optional<bool> AircraftState::*;
using NumberField = std::optional<double> AircraftState::*;

// The variant's alternative records whether the member is a switch or a number, which decides the
// JSON type accepted and written.
struct Variable {
    std::string_view key;
    std::variant<BoolField, NumberField> field;
};

// A standard variable has to be listed here to be compared, published or set; table order is also
// its order in the JSON.
constexpr Variable kVariables[] = {
    {"gear.down", &AircraftState::gear_down},
    {"flaps.position", &AircraftState::flaps_position},
    {"parkingBrake", &AircraftState::parking_brake},
    {"avionics.master", &AircraftState::avionics_master},
    {"battery.master", &AircraftState::battery_master},
    {"lights.landing", &AircraftState::lights_landing},
    {"lights.beacon", &AircraftState::lights_beacon},
    {"engine.running", &AircraftState::engine_running},
    {"altitude.msl", &AircraftState::altitude_msl},
    {"speed.ias", &AircraftState::speed_ias},
    {"lights.strobe", &AircraftState::lights_strobe},
    {"lights.nav", &AircraftState::lights_nav},
    {"lights.taxi", &AircraftState::lights_taxi},
    {"pitot.heat", &AircraftState::pitot_heat},
    {"autopilot.master", &AircraftState::autopilot_master},
    {"spoilers.armed", &AircraftState::spoilers_armed},
    {"seatbelt.sign", &AircraftState::seatbelt_sign},
};

// NaN is unequal to itself, so a state holding one would never equal its own copy. `matches`
// treats two NaNs as the same value.
enum class NaN { differs, matches };

template <NaN nan, typename T>
bool same_value(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Two unset values are equal, while unset against 0 was already refused above.
    if (!a.has_value() || *a == *b) return true;
    if constexpr (nan == NaN::matches && std::is_floating_point_v<T>) {
        return std::isnan(*a) && std::isnan(*b);
    }
    return false;
}

template <NaN nan>
bool same_watched(const AircraftState& a, const AircraftState& b) {
    // Compared position by position, so the same watched keys in another order count as different.
    return std::equal(a.watched.begin(), a.watched.end(), b.watched.begin(), b.watched.end(),
                      [](const auto& x, const auto& y) {
                          return x.first == y.first && same_value<nan>(x.second, y.second);
                      });
}

template <NaN nan>
bool same_state(const AircraftState& a, const AircraftState& b) {
    for (const auto& variable : kVariables) {
        const bool same = std::visit(
            [&](auto field) { return same_value<nan>(a.*field, b.*field); }, variable.field);
        if (!same) return false;
    }
    return same_watched<nan>(a, b);
}

// JSON has no NaN or infinity, so these become null. A set but non-finite number therefore keeps
// its key, unlike an unset one.
nlohmann::ordered_json number_json(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

// A watched variable's value, taken only for a key the state watches.
bool set_watched_variable(AircraftState& state, std::string_view key, const nlohmann::json& value) {
    const auto found = std::find_if(state.watched.begin(), state.watched.end(),
                                    [key](const auto& watched) { return watched.first == key; });
    if (found == state.watched.end() || !value.is_number()) return false;
    found->second = value.get<double>();
    return true;
}

}  // namespace

bool operator==(const AircraftState& a, const AircraftState& b) {
    return same_state<NaN::differs>(a, b);
}

// For deciding whether the output would change: NaN against NaN publishes null both times, so it
// counts as the same here but not under operator==.
bool publishes_the_same(const AircraftState& a, const AircraftState& b) {
    return same_state<NaN::matches>(a, b);
}

nlohmann::ordered_json to_json(const AircraftState& state) {
    auto json = nlohmann::ordered_json::object();
    for (const auto& variable : kVariables) {
        const std::string key(variable.key);
        if (const auto* field = std::get_if<BoolField>(&variable.field)) {
            // `field` points to a member pointer: the inner star reads it, and `.*` then applies
            // it to the state.
            if (const auto& value = state.**field) json[key] = *value;
        } else {
            if (const auto& value = state.*std::get<NumberField>(variable.field)) {
                json[key] = number_json(*value);
            }
        }
    }
    for (const auto& [key, value] : state.watched) {
        if (value) json[key] = number_json(*value);
    }
    return json;
}

bool is_standard_variable(std::string_view key) {
    return std::any_of(std::begin(kVariables), std::end(kVariables),
                       [key](const Variable& variable) { return variable.key == key; });
}

// Returns false and leaves the state unchanged for an unknown key or a wrong type: "gear.down"
// refuses 1, and "speed.ias" refuses true but takes 120 as 120.0. Standard keys are tried first,
// so a watched entry with the same key is not reached.
bool set_variable(AircraftState& state, std::string_view key, const nlohmann::json& value) {
    for (const auto& variable : kVariables) {
        if (variable.key != key) continue;
        if (const auto* field = std::get_if<BoolField>(&variable.field)) {
            if (!value.is_boolean()) return false;
            state.** field = value.get<bool>();
        } else {
            if (!value.is_number()) return false;
            state.*std::get<NumberField>(variable.field) = value.get<double>();
        }
        return true;
    }
    return set_watched_variable(state, key, value);
}

}  // namespace quilmora
