#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "sim/aircraft_state.h"

namespace quilmora {

inline constexpr std::size_t kRrefRequestSize = 413;
inline constexpr std::size_t kRrefPathField = 400;
inline constexpr std::size_t kRrefLongestPath = kRrefPathField - 1;
inline constexpr std::size_t kRrefReceiveBuffer = 2048;
inline constexpr std::int32_t kRrefSubscribeFrequency = 10;
// Frequency 0 asks X-Plane to stop streaming the row to the sending port.
inline constexpr std::int32_t kRrefCancelFrequency = 0;
inline constexpr std::int32_t kRrefDatarefCount = 17;

using RrefRequest = std::array<std::uint8_t, kRrefRequestSize>;

// The dataref path of row `index` (0 to 16) of the subscription table.
std::string_view rref_dataref_path(std::int32_t index);

// One "RREF" request: header, frequency and index little-endian, then the path cut to 399
// bytes and zero-filled, so the field always ends in a terminator.
RrefRequest rref_request(std::int32_t frequency, std::int32_t index, std::string_view path);

// The request for row `index` of the subscription table.
RrefRequest rref_table_request(std::int32_t frequency, std::int32_t index);

// Hands `each` every whole entry of an "RREF" reply, in order: the index the request gave and
// the value. Anything shorter than one entry or under another header gives none. Returns whether
// the datagram was a reply.
bool for_each_rref_value(std::span<const std::uint8_t> datagram,
                         const std::function<void(std::uint32_t index, float value)>& each);

// Stores the value received for row `index` of the subscription table into `state`; false when
// `index` is no row of it.
bool store_rref_table_value(std::uint32_t index, float value, AircraftState& state);

// Stores every whole entry of an "RREF" reply for a row of the table into `state`, and passes
// over the others; anything shorter than one entry or under another header leaves `state`
// untouched. Returns whether the datagram was a reply.
bool decode_rref_reply(std::span<const std::uint8_t> datagram, AircraftState& state);

}  // namespace quilmora
