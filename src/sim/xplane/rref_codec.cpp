#include "sim/xplane/rref_codec.h"

#include <algorithm>
#include <bit>

namespace quilmora {
namespace {

constexpr std::array<std::uint8_t, 4> kHeader = {'R', 'R', 'E', 'F'};
constexpr std::size_t kFrequencyOffset = 5;
constexpr std::size_t kIndexOffset = 9;
constexpr std::size_t kPathOffset = 13;
constexpr std::size_t kFirstEntryOffset = 5;
constexpr std::size_t kEntrySize = 8;

constexpr float kBooleanThreshold = 0.5f;
constexpr float kSpoilersArmedBelow = -0.25f;
constexpr double kFlapDegreesPerRatio = 30.0;
constexpr double kFeetPerMetre = 3.28084;

bool above_half(float v) {
    return v > kBooleanThreshold;
}

struct DatarefRow {
    std::string_view path;
    void (*store)(AircraftState&, float);
};

// A row's position is its subscription index and the index X-Plane's replies carry.
constexpr std::array<DatarefRow, kRrefDatarefCount> kDatarefs = {{
    {"sim/cockpit2/controls/gear_handle_down",
     [](AircraftState& s, float v) { s.gear_down = above_half(v); }},
    {"sim/cockpit2/controls/flap_ratio",
     [](AircraftState& s, float v) {
         // A ratio, whatever the aircraft's real travel: full flaps always read 30 degrees.
         s.flaps_position = static_cast<double>(v) * kFlapDegreesPerRatio;
     }},
    {"sim/cockpit2/controls/parking_brake_ratio",
     [](AircraftState& s, float v) { s.parking_brake = above_half(v); }},
    {"sim/cockpit2/switches/avionics_power_on",
     [](AircraftState& s, float v) { s.avionics_master = above_half(v); }},
    {"sim/cockpit2/electrical/battery_on[0]",
     [](AircraftState& s, float v) { s.battery_master = above_half(v); }},
    {"sim/cockpit2/switches/landing_lights_on",
     [](AircraftState& s, float v) { s.lights_landing = above_half(v); }},
    {"sim/cockpit2/switches/beacon_on",
     [](AircraftState& s, float v) { s.lights_beacon = above_half(v); }},
    {"sim/flightmodel/engine/ENGN_running[0]",
     [](AircraftState& s, float v) { s.engine_running = above_half(v); }},
    {"sim/flightmodel/position/elevation",
     [](AircraftState& s, float v) { s.altitude_msl = static_cast<double>(v) * kFeetPerMetre; }},
    {"sim/flightmodel/position/indicated_airspeed",
     [](AircraftState& s, float v) { s.speed_ias = static_cast<double>(v); }},
    {"sim/cockpit2/switches/strobe_lights_on",
     [](AircraftState& s, float v) { s.lights_strobe = above_half(v); }},
    {"sim/cockpit2/switches/navigation_lights_on",
     [](AircraftState& s, float v) { s.lights_nav = above_half(v); }},
    {"sim/cockpit2/switches/taxi_light_on",
     [](AircraftState& s, float v) { s.lights_taxi = above_half(v); }},
    {"sim/cockpit2/ice/ice_pitot_heat_on_pilot",
     [](AircraftState& s, float v) { s.pitot_heat = above_half(v); }},
    {"sim/cockpit2/autopilot/servos_on",
     [](AircraftState& s, float v) { s.autopilot_master = above_half(v); }},
    {"sim/cockpit2/controls/speedbrake_ratio",
     [](AircraftState& s, float v) { s.spoilers_armed = v < kSpoilersArmedBelow; }},
    {"sim/cockpit/switches/fasten_seat_belts",
     [](AircraftState& s, float v) { s.seatbelt_sign = above_half(v); }},
}};

void put_le32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_le32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

std::string_view rref_dataref_path(std::int32_t index) {
    if (index < 0 || index >= kRrefDatarefCount) return {};
    return kDatarefs[static_cast<std::size_t>(index)].path;
}

RrefRequest rref_request(std::int32_t frequency, std::int32_t index, std::string_view path) {
    RrefRequest request{};
    std::copy(kHeader.begin(), kHeader.end(), request.begin());
    put_le32(&request[kFrequencyOffset], static_cast<std::uint32_t>(frequency));
    put_le32(&request[kIndexOffset], static_cast<std::uint32_t>(index));
    const std::size_t length = std::min(path.size(), kRrefLongestPath);
    std::copy_n(path.begin(), length, request.begin() + kPathOffset);
    return request;
}

RrefRequest rref_table_request(std::int32_t frequency, std::int32_t index) {
    return rref_request(frequency, index, rref_dataref_path(index));
}

bool for_each_rref_value(std::span<const std::uint8_t> datagram,
                         const std::function<void(std::uint32_t index, float value)>& each) {
    // Shorter than one whole entry: nothing to read, whatever the header says.
    if (datagram.size() < kFirstEntryOffset + kEntrySize) return false;
    if (!std::equal(kHeader.begin(), kHeader.end(), datagram.begin())) return false;
    for (std::size_t at = kFirstEntryOffset; at + kEntrySize <= datagram.size(); at += kEntrySize) {
        each(get_le32(&datagram[at]), std::bit_cast<float>(get_le32(&datagram[at + 4])));
    }
    return true;
}

bool store_rref_table_value(std::uint32_t index, float value, AircraftState& state) {
    // Taken as unsigned, a negative index is out of range as well.
    if (index >= kDatarefs.size()) return false;
    kDatarefs[index].store(state, value);
    return true;
}

bool decode_rref_reply(std::span<const std::uint8_t> datagram, AircraftState& state) {
    return for_each_rref_value(datagram, [&state](std::uint32_t index, float value) {
        store_rref_table_value(index, value, state);
    });
}

}  // namespace quilmora
