#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "sim/aircraft_state.h"

namespace quilmora {

// One simulation variable of the data definition and the state variable it fills: a flag is
// true above 0.5, a number is taken unchanged.
struct MsfsVariable {
    const char* name;
    const char* unit;
    std::optional<bool> AircraftState::*flag = nullptr;
    std::optional<double> AircraftState::*number = nullptr;
};

// In the order of the data definition, which is also the order of the values in a data message.
inline constexpr std::array<MsfsVariable, 17> kMsfsVariables{{
    {"GEAR HANDLE POSITION", "Bool", &AircraftState::gear_down},
    {"TRAILING EDGE FLAPS LEFT ANGLE", "Degrees", nullptr, &AircraftState::flaps_position},
    {"BRAKE PARKING POSITION", "Bool", &AircraftState::parking_brake},
    {"AVIONICS MASTER SWITCH", "Bool", &AircraftState::avionics_master},
    {"ELECTRICAL MASTER BATTERY", "Bool", &AircraftState::battery_master},
    {"LIGHT LANDING", "Bool", &AircraftState::lights_landing},
    {"LIGHT BEACON", "Bool", &AircraftState::lights_beacon},
    {"GENERAL ENG COMBUSTION:1", "Bool", &AircraftState::engine_running},
    {"PLANE ALTITUDE", "feet", nullptr, &AircraftState::altitude_msl},
    {"AIRSPEED INDICATED", "knots", nullptr, &AircraftState::speed_ias},
    {"LIGHT STROBE", "Bool", &AircraftState::lights_strobe},
    {"LIGHT NAV", "Bool", &AircraftState::lights_nav},
    {"LIGHT TAXI", "Bool", &AircraftState::lights_taxi},
    {"PITOT HEAT", "Bool", &AircraftState::pitot_heat},
    {"AUTOPILOT MASTER", "Bool", &AircraftState::autopilot_master},
    {"SPOILERS ARMED", "Bool", &AircraftState::spoilers_armed},
    {"CABIN SEATBELTS ALERT SWITCH", "Bool", &AircraftState::seatbelt_sign},
}};

// Seventeen 64-bit floats, one per variable.
inline constexpr std::size_t kMsfsDataSize = kMsfsVariables.size() * sizeof(double);

// A state with all seventeen variables set from the values of one data message.
AircraftState decode_msfs_data(std::span<const std::byte, kMsfsDataSize> values);

}  // namespace quilmora
