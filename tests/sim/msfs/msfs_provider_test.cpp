/*
 * Drives the provider through a fake simulator and a fake clock, so connection, registration and
 * decoding need neither sockets nor real time. A test queues messages in the fake, polls the
 * provider, then checks the returned reading and the calls the fake recorded. The order matters:
 * the open must succeed, the open message must be polled, and data must follow before a reading
 * counts as connected. The two tests at the end leave the provider out and give raw bytes to the
 * decoder.
 */
#include <gtest/gtest.h>

#include "msfs_provider_fixture.h"

namespace quilmora::msfs_test {
namespace {

// connect() opens at 0 s and pass i polls at i × 100 ms. A retry needs the last attempt to be more
// than 2.0 s old, so pass 20, at exactly 2.0 s, does not open and pass 21 does. The wait then
// starts again, giving 42, 63 and 84; 105 lies beyond the loop.
TEST_F(MsfsProviderTest, WithoutSimulatorOpensAtConnectThenAbout2_1SecondsApart) {
    EXPECT_TRUE(sim.opens.empty()) << "construction does no input or output";
    provider.connect();

    std::vector<int> opened_at_pass;
    for (int i = 0; i < 100; ++i) {
        const std::size_t before = sim.opens.size();
        const SimReading reading = pass();
        EXPECT_FALSE(reading.connected);
        EXPECT_FALSE(reading.state.has_value());
        if (sim.opens.size() > before) opened_at_pass.push_back(i);
    }
    EXPECT_EQ(sim.opens.size(), 5u);
    EXPECT_EQ(opened_at_pass, (std::vector<int>{21, 42, 63, 84}));
    for (const auto& call : sim.opens) {
        EXPECT_EQ(call.name, "Quilmora");
        EXPECT_EQ(call.window, nullptr);
        EXPECT_EQ(call.user_event, 0u);
        EXPECT_EQ(call.event, nullptr);
        EXPECT_EQ(call.config_index, 0u);
    }
}

// The open message is already waiting in both cases, so a provider that took half a success for a
// connection would fetch it and register. Zero dispatch calls show that the poll did not even ask
// for messages.
TEST_F(MsfsProviderTest, OpenCountsOnlyWithSuccessAndAHandle) {
    const struct {
        const char* name;
        sc::HResult result;
        bool handle;
    } cases[] = {{"failure with a handle", sc::kFail, true}, {"success without", sc::kOk, false}};
    for (const auto& c : cases) {
        FakeSimConnect fake;
        fake.open_result = c.result;
        fake.open_hands_out_handle = c.handle;
        MsfsProvider msfs(clock, fake);
        msfs.connect();
        fake.deliver(message_of_kind(sc::kRecvOpen));
        msfs.poll();
        EXPECT_EQ(fake.dispatch_calls, 0) << c.name;
        EXPECT_TRUE(fake.definitions.empty()) << c.name;
    }
}

TEST_F(MsfsProviderTest, RegistersOnlyOnTheOpenMessage) {
    sim.open_result = sc::kOk;
    provider.connect();
    // Thirty passes cover 3 s with a valid handle, so neither time nor the successful open starts
    // the registration.
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(pass().connected);
    EXPECT_TRUE(sim.definitions.empty());
    EXPECT_TRUE(sim.requests.empty());

    sim.deliver(message_of_kind(sc::kRecvOpen));
    EXPECT_FALSE(pass().connected) << "registered is not yet receiving";

    const std::pair<const char*, const char*> expected[] = {
        {"GEAR HANDLE POSITION", "Bool"},
        {"TRAILING EDGE FLAPS LEFT ANGLE", "Degrees"},
        {"BRAKE PARKING POSITION", "Bool"},
        {"AVIONICS MASTER SWITCH", "Bool"},
        {"ELECTRICAL MASTER BATTERY", "Bool"},
        {"LIGHT LANDING", "Bool"},
        {"LIGHT BEACON", "Bool"},
        {"GENERAL ENG COMBUSTION:1", "Bool"},
        {"PLANE ALTITUDE", "feet"},
        {"AIRSPEED INDICATED", "knots"},
        {"LIGHT STROBE", "Bool"},
        {"LIGHT NAV", "Bool"},
        {"LIGHT TAXI", "Bool"},
        {"PITOT HEAT", "Bool"},
        {"AUTOPILOT MASTER", "Bool"},
        {"SPOILERS ARMED", "Bool"},
        {"CABIN SEATBELTS ALERT SWITCH", "Bool"},
    };
    // The order is part of the contract: a data message carries bare doubles, matched to variables
    // by place. PLANE ALTITUDE stands at index 8 here, and index 8 of kReference holds the 2500
    // ft.
    const auto standard = sim.definitions_of(0);
    ASSERT_EQ(standard.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& call = standard[i];
        EXPECT_EQ(call.handle, sim.last_handle);
        EXPECT_EQ(call.define_id, 0u);
        EXPECT_EQ(call.variable, expected[i].first);
        EXPECT_EQ(call.unit, expected[i].second);
        EXPECT_EQ(call.data_type, 4u);  // FLOAT64
        EXPECT_EQ(call.epsilon, 0.0f);
        EXPECT_EQ(call.datum_id, 0xFFFFFFFFu);  // unused
    }
    ASSERT_EQ(sim.requests_of(0).size(), 1u);
    const auto request = sim.requests_of(0)[0];
    EXPECT_EQ(request.handle, sim.last_handle);
    EXPECT_EQ(request.request_id, 0u);
    EXPECT_EQ(request.define_id, 0u);
    EXPECT_EQ(request.object_id, 0u);  // the user's aircraft
    EXPECT_EQ(request.period, 4u);     // once a second
    EXPECT_EQ(request.flags, 0u);
    EXPECT_EQ(request.origin + request.interval + request.limit, 0u);
}

// failing_definition counts from 0 and the failing call is itself recorded, so index 3 leaves four
// definitions and no request. SIZE_MAX matches no definition, which lets all 17 through and leaves
// the request to fail.
TEST_F(MsfsProviderTest, AFailingRegistrationCallStopsAndEndsTheConnection) {
    const struct {
        const char* name;
        std::size_t failing_definition;
        sc::HResult request_result;
        std::size_t definitions;
        std::size_t requests;
    } cases[] = {
        {"first definition", 0, sc::kOk, 1, 0},
        {"fourth definition", 3, sc::kOk, 4, 0},
        {"last definition", 16, sc::kOk, 17, 0},
        {"the request", SIZE_MAX, sc::kFail, 17, 1},
    };
    for (const auto& c : cases) {
        FakeSimConnect fake;
        fake.open_result = sc::kOk;
        fake.failing_definition = c.failing_definition;
        fake.request_result = c.request_result;
        MsfsProvider msfs(clock, fake);
        msfs.connect();
        fake.deliver(message_of_kind(sc::kRecvOpen));
        fake.deliver(data_message(kReference));

        EXPECT_FALSE(msfs.poll().connected) << c.name;
        EXPECT_EQ(fake.definitions.size(), c.definitions) << c.name;
        EXPECT_EQ(fake.requests.size(), c.requests) << c.name;
        EXPECT_TRUE(fake.open_handles.empty()) << c.name << ": the connection ends";
        // Two messages were queued and the open message was taken, so the data message must still
        // be waiting.
        EXPECT_EQ(fake.inbox.size(), 1u) << c.name << ": the drain ends with it";
    }
}

// A slip by one place shows up here: index 2 is 0 and index 3 is 1, so swapping them would change
// parking_brake and avionics_master.
TEST_F(MsfsProviderTest, ADataMessageSetsAllSeventeenVariables) {
    open_registered();
    sim.deliver(data_message(kReference));
    const SimReading reading = provider.poll();
    EXPECT_TRUE(reading.connected);
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, reference_state());
    EXPECT_EQ(to_json(*reading.state).size(), 17u);
}

// The threshold is strict: 0.5 is off and 0.51 is on. NaN compares false with everything, so it
// turns a flag off, while the numbers hand it on as NaN.
TEST(MsfsData, FlagsAreTrueOnlyAboveOneHalfAndNumbersPassUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        bool flag;
    } cases[] = {{0.5, false}, {0.51, true}, {nan, false}, {1.0, true}, {-1.0, false}};
    for (const auto& c : cases) {
        std::array<double, 17> values;
        values.fill(c.value);
        std::array<std::byte, kMsfsDataSize> bytes;
        std::memcpy(bytes.data(), values.data(), bytes.size());
        const AircraftState state = decode_msfs_data(bytes);

        for (const std::optional<bool>& flag :
             {state.gear_down, state.parking_brake, state.avionics_master, state.battery_master,
              state.lights_landing, state.lights_beacon, state.engine_running, state.lights_strobe,
              state.lights_nav, state.lights_taxi, state.pitot_heat, state.autopilot_master,
              state.spoilers_armed, state.seatbelt_sign}) {
            EXPECT_EQ(flag, std::optional<bool>(c.flag)) << "value " << c.value;
        }
        for (const auto& number : {state.flaps_position, state.altitude_msl, state.speed_ias}) {
            // NaN is unequal to itself, so plain equality would fail in the NaN row. The leading
            // test keeps an absent number from being dereferenced.
            EXPECT_TRUE(number &&
                        (*number == c.value || (std::isnan(c.value) && std::isnan(*number))))
                << "value " << c.value;
        }
    }
}

// Each row raises one value of a message whose other values are all 0: a definition read into
// another variable, or two definitions swapped, moves the change to another key.
TEST(MsfsData, EachValueFillsItsOwnVariable) {
    const auto decode = [](const std::array<double, 17>& values) {
        std::array<std::byte, kMsfsDataSize> bytes;
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return to_json(decode_msfs_data(bytes));
    };
    // The empty initializer gives 17 zeros, so this baseline has a value for each key and shows by
    // its type whether the key is a flag or a number.
    const nlohmann::ordered_json all_zero = decode({});
    ASSERT_EQ(all_zero.size(), 17u);

    const char* keys[] = {
        "gear.down",      "flaps.position", "parkingBrake",   "avionics.master", "battery.master",
        "lights.landing", "lights.beacon",  "engine.running", "altitude.msl",    "speed.ias",
        "lights.strobe",  "lights.nav",     "lights.taxi",    "pitot.heat",      "autopilot.master",
        "spoilers.armed", "seatbelt.sign",
    };
    for (std::size_t position = 0; position < std::size(keys); ++position) {
        std::array<double, 17> values{};
        values[position] = 1.0;
        nlohmann::ordered_json expected = all_zero;
        const std::string key = keys[position];
        // Position 0 expects gear.down to be true, as 1.0 lies above one half; position 8 expects
        // altitude.msl to be 1.0.
        expected[key] =
            expected[key].is_boolean() ? nlohmann::ordered_json(true) : nlohmann::ordered_json(1.0);
        EXPECT_EQ(decode(values), expected) << "position " << position;
    }
}

}  // namespace
}  // namespace quilmora::msfs_test
