#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/aircraft_identity.h"
#include "sim/msfs/simconnect_api.h"

namespace quilmora {

// The aircraft's identity has a data definition of its own, after the standard (0) and the
// watched (1) ones. Its request id sits far above the watched builds', which count up from 2.
inline constexpr std::uint32_t kMsfsIdentityDefinitionId = 2;
inline constexpr std::uint32_t kMsfsIdentityRequestId = 1'000'000'000;

// "ATC MODEL" then "TITLE", each a zero-padded text of this many bytes.
inline constexpr std::size_t kMsfsIdentityTextSize = 256;
inline constexpr std::size_t kMsfsIdentityDataSize = 2 * kMsfsIdentityTextSize;

// Defines "ATC MODEL" and "TITLE" as texts and asks for them whenever they change, which the
// simulator checks once a second, so a change of aircraft is seen within about a second. False
// when the simulator refuses a call.
bool register_msfs_identity(simconnect::SimConnectApi& api, simconnect::Handle connection);

// The ICAO type designator in an "ATC MODEL" value: most aircraft give a localisation key such as
// "TT:ATCCOM.AC_MODEL_B738.0.text", whose code is taken out; any other value is the code itself.
// None for an empty value or a key without a code.
std::optional<std::string> icao_from_atc_model(std::string_view value);

// The identity in the values of one data message of the definition; none when the message is
// too short to hold both texts.
std::optional<AircraftIdentity> decode_msfs_identity(std::span<const std::byte> values);

}  // namespace quilmora
