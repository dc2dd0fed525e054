#include "sim/xplane/rref_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "loopback_peer.h"

namespace quilmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const RrefRequest& request) {
    return Bytes(request.begin(), request.end());
}

// The request X-Plane expects, written out field by field.
Bytes expected_request(Bytes frequency, Bytes index, const std::string& path) {
    Bytes bytes = {'R', 'R', 'E', 'F', 0};
    bytes.insert(bytes.end(), frequency.begin(), frequency.end());
    bytes.insert(bytes.end(), index.begin(), index.end());
    bytes.insert(bytes.end(), path.begin(), path.end());
    bytes.resize(413, 0);
    return bytes;
}

TEST(RrefRequest, IsByteExact) {
    const std::string battery = "sim/cockpit2/electrical/battery_on[0]";
    const std::string long_path(450, 'p');
    const struct {
        const char* name;
        RrefRequest request;
        Bytes expected;
    } cases[] = {
        {"subscription of row 4", rref_table_request(10, 4),
         expected_request({10, 0, 0, 0}, {4, 0, 0, 0}, battery)},
        {"cancellation of row 4", rref_table_request(0, 4),
         expected_request({0, 0, 0, 0}, {4, 0, 0, 0}, battery)},
        {"integers are little-endian", rref_request(0x01020304, 0x0A0B0C0D, "x"),
         expected_request({4, 3, 2, 1}, {0x0D, 0x0C, 0x0B, 0x0A}, "x")},
        {"negative index", rref_request(10, -1, ""),
         expected_request({10, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, "")},
        {"a long path keeps 399 bytes and a terminator", rref_request(10, 0, long_path),
         expected_request({10, 0, 0, 0}, {0, 0, 0, 0}, long_path.substr(0, 399))},
        {"a 400-byte path is cut as well", rref_request(10, 0, long_path.substr(0, 400)),
         expected_request({10, 0, 0, 0}, {0, 0, 0, 0}, long_path.substr(0, 399))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytes_of(c.request), c.expected) << c.name;
    }
}

// These paths are what X-Plane looks up; a typo means a variable that never arrives.
TEST(RrefRequest, SubscribesTheSeventeenDatarefsInIndexOrder) {
    const char* paths[] = {
        "sim/cockpit2/controls/gear_handle_down",    "sim/cockpit2/controls/flap_ratio",
        "sim/cockpit2/controls/parking_brake_ratio", "sim/cockpit2/switches/avionics_power_on",
        "sim/cockpit2/electrical/battery_on[0]",     "sim/cockpit2/switches/landing_lights_on",
        "sim/cockpit2/switches/beacon_on",           "sim/flightmodel/engine/ENGN_running[0]",
        "sim/flightmodel/position/elevation",        "sim/flightmodel/position/indicated_airspeed",
        "sim/cockpit2/switches/strobe_lights_on",    "sim/cockpit2/switches/navigation_lights_on",
        "sim/cockpit2/switches/taxi_light_on",       "sim/cockpit2/ice/ice_pitot_heat_on_pilot",
        "sim/cockpit2/autopilot/servos_on",          "sim/cockpit2/controls/speedbrake_ratio",
        "sim/cockpit/switches/fasten_seat_belts",
    };
    ASSERT_EQ(std::size(paths), static_cast<std::size_t>(kRrefDatarefCount));
    for (std::int32_t index = 0; index < kRrefDatarefCount; ++index) {
        const auto seen = testing::parse_request({0, 0, bytes_of(rref_table_request(10, index))});
        EXPECT_EQ(seen.index, index);
        EXPECT_EQ(seen.path, paths[index]) << "index " << index;
    }
}

Bytes with_tail(Bytes bytes, Bytes tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(RrefReply, DecodesEntriesIntoTheState) {
    using testing::rref_reply;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Variables already held before the datagram; a datagram changes only what it carries.
    AircraftState before;
    before.parking_brake = true;
    before.speed_ias = 80.0;
    const std::string held = R"("parkingBrake":true,"speed.ias":80.0)";

    const struct {
        const char* name;
        Bytes datagram;
        bool is_reply;
        std::string expected;
    } cases[] = {
        {"13 bytes: one entry", rref_reply({{0, 1.0f}}), true,
         R"({"gear.down":true,)" + held + "}"},
        {"20 bytes: the partial second entry is ignored",
         with_tail(rref_reply({{0, 1.0f}}), {2, 0, 0, 0, 0, 0, 0}), true,
         R"({"gear.down":true,)" + held + "}"},
        {"12 bytes: no whole entry", cut(rref_reply({{2, 0.0f}}), 12), false, "{" + held + "}"},
        {"wrong header", with_tail({'R', 'R', 'E', 'G', ','}, {2, 0, 0, 0, 0, 0, 0, 0}), false,
         "{" + held + "}"},
        {"lower-case header", with_tail({'r', 'r', 'e', 'f', ','}, {2, 0, 0, 0, 0, 0, 0, 0}), false,
         "{" + held + "}"},
        {"indexes 17 and -1 are skipped, the rest decoded",
         rref_reply({{17, 0.0f}, {-1, 0.0f}, {0, 1.0f}, {-2147483647 - 1, 0.0f}}), true,
         R"({"gear.down":true,)" + held + "}"},
        {"exactly 0.5 is false", rref_reply({{0, 0.5f}}), true,
         R"({"gear.down":false,)" + held + "}"},
        {"0.51 is true", rref_reply({{0, 0.51f}}), true, R"({"gear.down":true,)" + held + "}"},
        {"NaN is false", rref_reply({{0, nan}, {15, nan}}), true,
         R"({"gear.down":false,)" + held + R"(,"spoilers.armed":false})"},
        {"speed brake -0.5 is armed", rref_reply({{15, -0.5f}}), true,
         "{" + held + R"(,"spoilers.armed":true})"},
        {"speed brake -0.25 is not armed", rref_reply({{15, -0.25f}}), true,
         "{" + held + R"(,"spoilers.armed":false})"},
        {"speed brake 0.0 is not armed", rref_reply({{15, 0.0f}}), true,
         "{" + held + R"(,"spoilers.armed":false})"},
        {"flap ratio 0.5 is 15 degrees", rref_reply({{1, 0.5f}}), true,
         R"({"flaps.position":15.0,)" + held + "}"},
        {"1000 m is 3280.84 ft", rref_reply({{8, 1000.0f}}), true,
         R"({"parkingBrake":true,"altitude.msl":3280.84,"speed.ias":80.0})"},
        {"120 kn stays 120.0", rref_reply({{9, 120.0f}}), true,
         R"({"parkingBrake":true,"speed.ias":120.0})"},
        {"NaN numbers stay NaN", rref_reply({{1, nan}}), true,
         R"({"flaps.position":null,)" + held + "}"},
        {"later entries overwrite earlier ones", rref_reply({{2, 0.0f}, {2, 1.0f}, {2, 0.0f}}),
         true, R"({"parkingBrake":false,"speed.ias":80.0})"},
    };
    for (const auto& c : cases) {
        AircraftState state = before;
        EXPECT_EQ(decode_rref_reply(c.datagram, state), c.is_reply) << c.name;
        EXPECT_EQ(to_json(state).dump(), c.expected) << c.name;
    }
}

// The watched datarefs' values come on indexes past the table: every whole entry is handed on as
// it came, in order; a partial one is not.
TEST(RrefReply, HandsOnEveryWholeEntryWhateverItsIndex) {
    auto datagram = testing::rref_reply({{1016, 7.5f}, {0, 1.0f}, {-1, -2.0f}, {17, 0.25f}});
    datagram.insert(datagram.end(), {17, 0, 0, 0});
    std::vector<std::pair<std::uint32_t, float>> entries;
    EXPECT_TRUE(for_each_rref_value(
        datagram, [&](std::uint32_t index, float value) { entries.emplace_back(index, value); }));
    EXPECT_EQ(entries, (std::vector<std::pair<std::uint32_t, float>>{
                           {1016, 7.5f}, {0, 1.0f}, {0xFFFFFFFFu, -2.0f}, {17, 0.25f}}));
}

// Each row raises one index in a full datagram whose other entries are all 0: a row read into
// another variable, or two rows swapped, moves the change to another key.
TEST(RrefReply, MapsEveryIndexToItsVariable) {
    const auto full_with = [](std::int32_t raised, float value) {
        std::vector<std::pair<std::int32_t, float>> entries;
        for (std::int32_t index = 0; index < kRrefDatarefCount; ++index) {
            entries.push_back({index, index == raised ? value : 0.0f});
        }
        return testing::rref_reply(entries);
    };
    const std::string all_zero =
        R"({"gear.down":false,"flaps.position":0.0,"parkingBrake":false,)"
        R"("avionics.master":false,"battery.master":false,"lights.landing":false,)"
        R"("lights.beacon":false,"engine.running":false,"altitude.msl":0.0,"speed.ias":0.0,)"
        R"("lights.strobe":false,"lights.nav":false,"lights.taxi":false,"pitot.heat":false,)"
        R"("autopilot.master":false,"spoilers.armed":false,"seatbelt.sign":false})";
    const Bytes zeros = full_with(-1, 0.0f);
    ASSERT_EQ(zeros.size(), 141u);
    AircraftState zero_state;
    EXPECT_TRUE(decode_rref_reply(zeros, zero_state));
    EXPECT_EQ(to_json(zero_state).dump(), all_zero);

    const struct {
        std::int32_t index;
        float value;
        const char* key;
        nlohmann::ordered_json expected;
    } rows[] = {
        {0, 1.0f, "gear.down", true},         {1, 1.0f, "flaps.position", 30.0},
        {2, 1.0f, "parkingBrake", true},      {3, 1.0f, "avionics.master", true},
        {4, 1.0f, "battery.master", true},    {5, 1.0f, "lights.landing", true},
        {6, 1.0f, "lights.beacon", true},     {7, 1.0f, "engine.running", true},
        {8, 1.0f, "altitude.msl", 3.28084},   {9, 1.0f, "speed.ias", 1.0},
        {10, 1.0f, "lights.strobe", true},    {11, 1.0f, "lights.nav", true},
        {12, 1.0f, "lights.taxi", true},      {13, 1.0f, "pitot.heat", true},
        {14, 1.0f, "autopilot.master", true}, {15, -0.5f, "spoilers.armed", true},
        {16, 1.0f, "seatbelt.sign", true},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kRrefDatarefCount));
    for (const auto& row : rows) {
        AircraftState state;
        EXPECT_TRUE(decode_rref_reply(full_with(row.index, row.value), state));
        auto expected = nlohmann::ordered_json::parse(all_zero);
        expected[row.key] = row.expected;
        EXPECT_EQ(to_json(state).dump(), expected.dump()) << "index " << row.index;
    }
}

}  // namespace
}  // namespace quilmora
