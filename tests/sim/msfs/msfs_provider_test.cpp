#include "sim/msfs/msfs_provider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fake_simconnect.h"
#include "sim/msfs/msfs_data.h"
#include "support/fake_clock.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using testing::data_message;
using testing::FakeSimConnect;
using testing::Message;
using testing::message_of_kind;
namespace sc = simconnect;

// What calls answer once the simulator's end of the pipe has gone away.
constexpr sc::HResult kPipeBroken = static_cast<sc::HResult>(0xC000014Bu);

// Gear handle down, flaps 15°, 2500 ft, 120 kn, and the flags on and off in turn, so that each
// flag differs from the ones beside it.
constexpr std::array<double, 17> kReference{1.0,   15.0, 0,   1.0, 0,   1.0, 0,   1.0, 2500.0,
                                            120.0, 0,    1.0, 0,   1.0, 0,   1.0, 0};

AircraftState reference_state() {
    AircraftState s;
    s.gear_down = true;
    s.flaps_position = 15.0;
    s.altitude_msl = 2500.0;
    s.speed_ias = 120.0;
    s.avionics_master = s.lights_landing = s.engine_running = true;
    s.parking_brake = s.battery_master = s.lights_beacon = false;
    s.lights_nav = s.pitot_heat = s.spoilers_armed = true;
    s.lights_strobe = s.lights_taxi = s.autopilot_master = s.seatbelt_sign = false;
    return s;
}

// A provider on a fake of its own, connected and registered, for tables of cases.
struct Registered {
    explicit Registered(const Clock& clock) : msfs(clock, fake) {
        fake.open_result = sc::kOk;
        msfs.connect();
        fake.deliver(message_of_kind(sc::kRecvOpen));
        msfs.poll();
    }
    FakeSimConnect fake;
    MsfsProvider msfs;
};

class MsfsProviderTest : public ::testing::Test {
protected:
    // One pass of the worker: a poll, then its 100 ms pause.
    SimReading pass() {
        SimReading reading = provider.poll();
        clock.advance(100ms);
        return reading;
    }

    // Connected and registered, with the simulator's open message handled.
    void open_registered() {
        sim.open_result = sc::kOk;
        provider.connect();
        sim.deliver(message_of_kind(sc::kRecvOpen));
        provider.poll();
    }

    testing::FakeClock clock;
    FakeSimConnect sim;
    MsfsProvider provider{clock, sim};
};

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
    ASSERT_EQ(sim.definitions.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& call = sim.definitions[i];
        EXPECT_EQ(call.handle, sim.last_handle);
        EXPECT_EQ(call.define_id, 0u);
        EXPECT_EQ(call.variable, expected[i].first);
        EXPECT_EQ(call.unit, expected[i].second);
        EXPECT_EQ(call.data_type, 4u);  // FLOAT64
        EXPECT_EQ(call.epsilon, 0.0f);
        EXPECT_EQ(call.datum_id, 0xFFFFFFFFu);  // unused
    }
    ASSERT_EQ(sim.requests.size(), 1u);
    const auto& request = sim.requests[0];
    EXPECT_EQ(request.handle, sim.last_handle);
    EXPECT_EQ(request.request_id, 0u);
    EXPECT_EQ(request.define_id, 0u);
    EXPECT_EQ(request.object_id, 0u);  // the user's aircraft
    EXPECT_EQ(request.period, 4u);     // once a second
    EXPECT_EQ(request.flags, 0u);
    EXPECT_EQ(request.origin + request.interval + request.limit, 0u);
}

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
        EXPECT_EQ(fake.inbox.size(), 1u) << c.name << ": the drain ends with it";
    }
}

TEST_F(MsfsProviderTest, ADataMessageSetsAllSeventeenVariables) {
    open_registered();
    sim.deliver(data_message(kReference));
    const SimReading reading = provider.poll();
    EXPECT_TRUE(reading.connected);
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, reference_state());
    EXPECT_EQ(to_json(*reading.state).size(), 17u);
}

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
        expected[key] =
            expected[key].is_boolean() ? nlohmann::ordered_json(true) : nlohmann::ordered_json(1.0);
        EXPECT_EQ(decode(values), expected) << "position " << position;
    }
}

TEST_F(MsfsProviderTest, StaysConnectedFor3SecondsAfterTheLastDataMessage) {
    open_registered();
    sim.deliver(data_message(kReference));
    EXPECT_TRUE(provider.poll().connected);

    clock.advance(3s);
    EXPECT_TRUE(provider.poll().connected);
    clock.advance(1ns);
    const SimReading stale = provider.poll();
    EXPECT_FALSE(stale.connected);
    EXPECT_FALSE(stale.state.has_value());
    EXPECT_EQ(sim.open_handles.size(), 1u) << "silence alone keeps the connection";
    EXPECT_EQ(sim.opens.size(), 1u);

    sim.deliver(data_message(kReference));
    EXPECT_TRUE(provider.poll().connected);
}

// Each of these ends the connection in the poll that meets it; a new one follows once the last
// attempt is more than 2.0 s old.
TEST_F(MsfsProviderTest, QuitExceptionUnknownKindsAndBrokenLinksEndTheConnection) {
    const struct {
        const char* name;
        FakeSimConnect::Dispatch dispatch;
    } cases[] = {
        {"quit", {sc::kOk, message_of_kind(sc::kRecvQuit)}},
        {"exception", {sc::kOk, message_of_kind(sc::kRecvException, 24)}},
        {"object added or removed", {sc::kOk, message_of_kind(5)}},
        {"unknown kind", {sc::kOk, message_of_kind(99)}},
        {"dispatch fails on a dead pipe", {kPipeBroken, {}}},
    };
    for (const auto& c : cases) {
        Registered r(clock);
        auto& [fake, msfs] = r;
        fake.deliver(data_message(kReference));
        ASSERT_TRUE(msfs.poll().connected) << c.name;

        clock.advance(500ms);
        fake.inbox.push_back(c.dispatch);
        fake.deliver(data_message(kReference));
        const SimReading reading = msfs.poll();
        EXPECT_FALSE(reading.connected) << c.name;
        EXPECT_FALSE(reading.state.has_value()) << c.name;
        EXPECT_EQ(fake.closed.size(), 1u) << c.name;
        EXPECT_TRUE(fake.open_handles.empty()) << c.name;
        EXPECT_EQ(fake.inbox.size(), 1u) << c.name << ": the drain ends with it";
        fake.inbox.clear();

        clock.advance(1500ms);  // the last attempt is exactly 2.0 s old
        EXPECT_FALSE(msfs.poll().connected) << c.name;
        EXPECT_EQ(fake.opens.size(), 1u) << c.name;
        clock.advance(100ms);
        msfs.poll();
        EXPECT_EQ(fake.opens.size(), 2u) << c.name;
        EXPECT_EQ(fake.open_handles.size(), 1u) << c.name;
    }
}

TEST_F(MsfsProviderTest, AfterALongConnectionAQuitLeadsToAnOpenInTheNextPoll) {
    open_registered();
    for (int i = 0; i < 10; ++i) {
        sim.deliver(data_message(kReference));
        EXPECT_TRUE(provider.poll().connected);
        clock.advance(1s);
    }
    sim.deliver(message_of_kind(sc::kRecvQuit));
    EXPECT_FALSE(pass().connected);
    EXPECT_EQ(sim.opens.size(), 1u);
    pass();
    EXPECT_EQ(sim.opens.size(), 2u);
}

// Dropped, and the drain goes on to the data behind them in the same poll.
TEST_F(MsfsProviderTest, UnusableMessagesAreDroppedAndTheDrainGoesOn) {
    const struct {
        const char* name;
        Message message;
    } cases[] = {
        {"data for another definition", data_message(kReference, 1)},
        {"null message", message_of_kind(sc::kRecvNull)},
        {"shorter than a header", message_of_kind(sc::kRecvOpen, 8)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        Registered r(clock);
        auto& [fake, msfs] = r;

        fake.deliver(c.message);
        fake.deliver(data_message(kReference));
        EXPECT_TRUE(msfs.poll().connected) << c.name;
        EXPECT_TRUE(fake.inbox.empty()) << c.name;
        EXPECT_EQ(fake.open_handles.size(), 1u) << c.name;
    }
}

TEST_F(MsfsProviderTest, UnrequestedEventsAndListsAreSkipped) {
    open_registered();
    for (std::uint32_t kind :
         {sc::kRecvEvent, sc::kRecvEventFilename, sc::kRecvEventFrame, sc::kRecvAirportList,
          sc::kRecvVorList, sc::kRecvNdbList, sc::kRecvWaypointList}) {
        sim.deliver(message_of_kind(kind, 32));
    }
    sim.deliver(data_message(kReference));
    EXPECT_TRUE(provider.poll().connected);
    EXPECT_TRUE(sim.inbox.empty());
}

// A message that cannot hold the seventeen values is dropped without reading past its end
// (an ASan build catches such a read: each message buffer is sized exactly).
TEST_F(MsfsProviderTest, ATruncatedDataMessageIsDropped) {
    const std::size_t full = sc::kDataValuesOffset + kMsfsDataSize;
    const struct {
        const char* name;
        std::size_t length;
        std::uint32_t claimed;
    } cases[] = {
        {"one byte short", full - 1, 0},
        {"fields only", sc::kDataValuesOffset, 0},
        {"half the fields", 24, 0},
        {"header claims one byte less than the buffer", full, full - 1},
    };
    std::array<double, 17> ones;
    ones.fill(1.0);
    for (const auto& c : cases) {
        Registered r(clock);
        auto& [fake, msfs] = r;

        Message truncated = data_message(ones);
        sc::RecvHeader header{c.claimed ? c.claimed : static_cast<std::uint32_t>(c.length), 6,
                              sc::kRecvSimObjectData};
        std::memcpy(truncated.data(), &header, sizeof header);
        truncated.resize(c.length);
        fake.deliver(truncated);
        EXPECT_FALSE(msfs.poll().connected) << c.name;

        fake.deliver(truncated);
        fake.deliver(data_message(kReference));
        const SimReading reading = msfs.poll();
        EXPECT_TRUE(reading.connected) << c.name << ": the drain goes on after it";
        ASSERT_TRUE(reading.state.has_value());
        EXPECT_EQ(*reading.state, reference_state()) << c.name;
    }
}

// Small messages of any kind the connector drops, the null message among them, ahead of the
// data: the data comes within a second of passes, and no poll does more than its budget.
TEST_F(MsfsProviderTest, ABurstOfSmallMessagesHoldsTheDataBackLessThanASecond) {
    const std::uint32_t kinds[] = {sc::kRecvNull, sc::kRecvEvent, sc::kRecvSystemState,
                                   sc::kRecvEventFrame};
    for (const int burst : {20'000, 100'000}) {
        SCOPED_TRACE(burst);
        Registered r(clock);
        auto& [fake, msfs] = r;
        for (int i = 0; i < burst; ++i) fake.deliver(message_of_kind(kinds[i % 4]));
        fake.deliver(data_message(kReference));

        int passes = 0;
        int most_dispatches = 0;
        bool connected = false;
        while (!connected && passes < 100) {
            const int before = fake.dispatch_calls;
            connected = msfs.poll().connected;
            clock.advance(100ms);
            most_dispatches = std::max(most_dispatches, fake.dispatch_calls - before);
            ++passes;
        }
        EXPECT_TRUE(connected);
        EXPECT_LE(passes, 10) << "a second of passes";
        EXPECT_LE(most_dispatches, kMsfsDrainBytesPerPoll / kMsfsLeastMessageCost + 1);
        EXPECT_EQ(fake.open_handles.size(), 1u);
    }
}

// Nothing heard for more than 10 s, not even the simulator's open message, ends the connection;
// being late to register or silent afterwards is the same.
TEST_F(MsfsProviderTest, AConnectionSilentFor10SecondsIsReplaced) {
    const struct {
        const char* name;
        bool open_message;
    } cases[] = {{"no open message", false}, {"registered, then nothing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSimConnect fake;
        fake.open_result = sc::kOk;
        MsfsProvider msfs(clock, fake);
        msfs.connect();
        if (c.open_message) {
            fake.deliver(message_of_kind(sc::kRecvOpen));
            fake.deliver(data_message(kReference));
        }
        ASSERT_EQ(msfs.poll().connected, c.open_message);

        clock.advance(10s);
        msfs.poll();
        EXPECT_TRUE(fake.closed.empty()) << "10 s exactly is still alive";
        clock.advance(1ns);
        EXPECT_FALSE(msfs.poll().connected);
        EXPECT_EQ(fake.closed.size(), 1u);
        msfs.poll();
        EXPECT_EQ(fake.opens.size(), 2u) << "the last attempt is long past: reopened at once";
        EXPECT_EQ(fake.open_handles.size(), 1u);

        fake.deliver(message_of_kind(sc::kRecvOpen));
        fake.deliver(data_message(kReference));
        EXPECT_TRUE(msfs.poll().connected) << "the new connection registers and reads";
    }
}

// In the simulator's menus no aircraft data comes, but the liveness request is answered.
TEST_F(MsfsProviderTest, ALiveSimulatorWithoutDataKeepsItsConnection) {
    sim.answers_state_requests = true;
    open_registered();
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(pass().connected);

    EXPECT_EQ(sim.opens.size(), 1u);
    EXPECT_TRUE(sim.closed.empty());
    ASSERT_GE(sim.state_requests.size(), 20u) << "one every 3 s over a minute";
    for (const auto& call : sim.state_requests) {
        EXPECT_EQ(call.handle, sim.last_handle);
        EXPECT_EQ(call.request_id, 1u) << "not the data request's id";
        EXPECT_EQ(call.state, "Sim");
    }
    sim.deliver(data_message(kReference));
    EXPECT_TRUE(provider.poll().connected);
}

TEST_F(MsfsProviderTest, ARefusedLivenessRequestEndsTheConnection) {
    sim.state_request_result = sc::kFail;
    open_registered();
    EXPECT_EQ(sim.state_requests.size(), 1u) << "asked at the open message";
    EXPECT_EQ(sim.closed.size(), 1u);
}

TEST_F(MsfsProviderTest, ConnectReplacesAnOpenConnectionAndClearsTheState) {
    open_registered();
    sim.deliver(data_message(kReference));
    ASSERT_TRUE(provider.poll().connected);
    const sc::Handle first = sim.last_handle;

    provider.connect();
    EXPECT_EQ(sim.closed, std::vector<sc::Handle>{first});
    EXPECT_EQ(sim.open_handles, std::set<sc::Handle>{sim.last_handle});
    EXPECT_FALSE(provider.poll().connected) << "the new connection has had no data yet";
}

TEST_F(MsfsProviderTest, DisconnectClosesOnceAndANewProviderStartsEmpty) {
    open_registered();
    sim.deliver(data_message(kReference));
    ASSERT_TRUE(provider.poll().connected);

    provider.disconnect();
    EXPECT_EQ(sim.closed.size(), 1u);
    EXPECT_TRUE(sim.open_handles.empty());

    MsfsProvider next(clock, sim);
    next.connect();
    sim.deliver(message_of_kind(sc::kRecvOpen));
    const SimReading reading = next.poll();
    EXPECT_FALSE(reading.connected);
    EXPECT_FALSE(reading.state.has_value());
    EXPECT_EQ(sim.closed.size(), 1u) << "disconnect left nothing for the destructor";
}

TEST(MsfsProviderLifetime, DestructorClosesAnOpenConnection) {
    testing::FakeClock clock;
    FakeSimConnect sim;
    sim.open_result = sc::kOk;
    {
        MsfsProvider msfs(clock, sim);
        msfs.connect();
    }
    EXPECT_EQ(sim.closed.size(), 1u);
    EXPECT_TRUE(sim.open_handles.empty());
}

}  // namespace
}  // namespace quilmora
