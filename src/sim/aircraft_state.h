#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilmora {

// The normalised cockpit snapshot every simulator source fills. Fields follow the order of the
// published JSON form; a variable a source has no data for stays absent (never false).
struct AircraftState {
    std::optional<bool> gear_down;
    std::optional<double> flaps_position;  // degrees
    std::optional<bool> parking_brake;
    std::optional<bool> avionics_master;
    std::optional<bool> battery_master;
    std::optional<bool> lights_landing;
    std::optional<bool> lights_beacon;
    std::optional<bool> engine_running;
    std::optional<double> altitude_msl;  // feet
    std::optional<double> speed_ias;     // knots
    std::optional<bool> lights_strobe;
    std::optional<bool> lights_nav;
    std::optional<bool> lights_taxi;
    std::optional<bool> pitot_heat;
    std::optional<bool> autopilot_master;
    std::optional<bool> spoilers_armed;
    std::optional<bool> seatbelt_sign;
    // The watched variables' values in watch order, published after the standard ones; a
    // variable that has not been received (or never can be) stays absent.
    std::vector<std::pair<std::string, std::optional<double>>> watched;
};

// Absent equals only absent; numbers compare numerically, so NaN equals nothing, itself included.
bool operator==(const AircraftState& a, const AircraftState& b);

// Whether publishing `b` after `a` would tell the page nothing new: as ==, except that a NaN
// matches a NaN, so a source stuck on NaN does not republish the same state on every pass.
bool publishes_the_same(const AircraftState& a, const AircraftState& b);

// The standard variables and then the watched ones present, in watch order.
nlohmann::ordered_json to_json(const AircraftState& state);

// Whether `key` names one of the seventeen standard variables.
bool is_standard_variable(std::string_view key);

// Sets the variable published as `key` from its JSON form, a watched one too when the state
// watches it; false when no variable has that name or the value is not of its type.
bool set_variable(AircraftState& state, std::string_view key, const nlohmann::json& value);

}  // namespace quilmora
