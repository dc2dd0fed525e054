#include "sim/worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "sim/mock_provider.h"
#include "support/fake_clock.h"

namespace quilmora {
namespace {

using ::testing::ElementsAre;

struct Published {
    std::string event;
    std::string payload;
    double at;  // seconds on the fake clock since the sink was made

    bool operator==(const Published&) const = default;
};

class RecordingSink final : public EventSink {
public:
    explicit RecordingSink(const testing::FakeClock& clock) : clock_(clock), start_(clock.now()) {}

    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        events.push_back(
            {std::string(event), payload.dump(), seconds_between(start_, clock_.now())});
        if (fail) throw std::runtime_error("window closing");
    }

    // Everything but the connection's explanations, which `connections` gives.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.event != "sim-connection") out.push_back(e.event + " " + e.payload);
        }
        return out;
    }

    std::vector<std::string> connections() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.event == "sim-connection") out.push_back(e.payload);
        }
        return out;
    }

    std::vector<Published> events;
    bool fail = false;

private:
    const testing::FakeClock& clock_;
    MonoTime start_;
};

// Plays back readings and records its life cycle into a shared log, and the watched sets it is
// given into another.
class ScriptedProvider final : public SimProvider {
public:
    ScriptedProvider(std::string name, std::vector<std::string>& log,
                     std::vector<std::string>& watches, std::deque<SimReading> readings)
        : name_(std::move(name)), log_(log), watches_(watches), readings_(std::move(readings)) {}
    ~ScriptedProvider() override { log_.push_back("destroy " + name_); }

    void connect() override {
        log_.push_back("connect " + name_);
        connected_ = true;
    }
    void watch(const WatchedVariables& variables) override {
        std::string keys;
        for (const auto& variable : variables) keys += (keys.empty() ? "" : ",") + variable.key;
        watches_.push_back(name_ + (connected_ ? " " : " before connect ") + keys);
    }
    void disconnect() override { log_.push_back("disconnect " + name_); }
    // X-Plane has a default address; the others are reached without one.
    std::optional<SimAddress> default_address() const override {
        if (name_ != "xplane") return std::nullopt;
        return SimAddress{"127.0.0.1", 49000};
    }
    SimReading poll() override {
        if (readings_.size() > 1) {
            SimReading next = readings_.front();
            readings_.pop_front();
            return next;
        }
        return readings_.empty() ? SimReading{} : readings_.front();
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::vector<std::string>& watches_;
    std::deque<SimReading> readings_;
    bool connected_ = false;
};

class WorkerTest : public ::testing::Test {
protected:
    // The real factory for mock; scripted providers for the simulators.
    std::unique_ptr<SimProvider> make(SimSource source) {
        const std::string name(to_string(source));
        if (source == SimSource::none) return nullptr;
        log.push_back("make " + name);
        if (source == SimSource::mock && !script_mock) return std::make_unique<MockProvider>(clock);
        return std::make_unique<ScriptedProvider>(name, log, watches, scripts[source]);
    }

    void passes(int count) {
        for (int i = 0; i < count; ++i) worker.pass();
    }

    testing::FakeClock clock;
    testing::FakeSleeper sleeper{clock};
    RecordingSink sink{clock};
    std::shared_ptr<SimControl> control = std::make_shared<SimControl>();
    std::vector<std::string> log;
    std::vector<std::string> watches;
    std::map<SimSource, std::deque<SimReading>> scripts;
    bool script_mock = false;
    SimWorker worker{control, sink,
                     [this](SimSource s, const std::optional<SimAddress>& address) {
                         if (address) log.push_back("at " + address->text());
                         return make(s);
                     },
                     sleeper};
};

SimReading silent_because(LinkReason reason) {
    SimReading reading;
    reading.link = reason;
    return reading;
}

AircraftState brake_set() {
    AircraftState state;
    state.parking_brake = true;
    return state;
}

TEST_F(WorkerTest, FirstPassStartsTheMockSource) {
    passes(1);
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"mock","connected":false})",
                                          R"(sim-status {"source":"mock","connected":true})",
                                          "aircraft-state {}"));
}

TEST_F(WorkerTest, MockPublishesSixStatesPerCycleNearTheirBoundaries) {
    passes(1);
    sink.events.clear();
    passes(151);  // 15.1 s more

    std::vector<double> times;
    for (const auto& e : sink.events) {
        EXPECT_EQ(e.event, "aircraft-state");
        times.push_back(e.at);
    }
    const double boundaries[] = {2, 4, 6, 8, 10, 15};
    ASSERT_EQ(times.size(), 6u);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_GE(times[i], boundaries[i]);
        EXPECT_LT(times[i], boundaries[i] + 0.11);
    }
    EXPECT_EQ(sink.events.back().payload, "{}");
}

TEST_F(WorkerTest, SwitchDisconnectsMakesDestroysConnectsThenPublishes) {
    script_mock = true;
    scripts[SimSource::mock] = {SimReading{AircraftState{}, true}};
    passes(1);
    control->select(SimSource::xplane);
    log.clear();
    sink.events.clear();

    passes(1);
    EXPECT_THAT(log,
                ElementsAre("disconnect mock", "make xplane", "destroy mock", "connect xplane"));
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"xplane","connected":false})"));
}

TEST_F(WorkerTest, SelectingTheRunningSourceIsNotASwitch) {
    passes(25);  // 2.5 s into the cycle: the 2 s state is out
    sink.events.clear();
    control->select(SimSource::mock);
    passes(1);
    EXPECT_TRUE(sink.events.empty());
    passes(20);  // a restarted cycle would publish {} again
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].payload, to_json(mock_state_at(4.0)).dump());
}

TEST_F(WorkerTest, OnlyTheLastOfTwoSelectionsWithinAPassRuns) {
    passes(1);
    control->select(SimSource::xplane);
    control->select(SimSource::msfs);
    log.clear();
    sink.events.clear();
    passes(1);
    EXPECT_THAT(log, ElementsAre("make msfs", "connect msfs"));
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"msfs","connected":false})"));
}

TEST_F(WorkerTest, ANewAddressForTheRunningSourceConnectsAgainAtOnce) {
    scripts[SimSource::xplane] = {SimReading{brake_set(), true}};
    control->select(SimSource::xplane);
    passes(2);
    control->set_address(SimSource::msfs, {"192.168.1.20", 500});
    passes(1);
    log.clear();
    sink.events.clear();
    control->set_address(SimSource::xplane, {"127.0.0.2", 49010});
    passes(1);
    EXPECT_THAT(log, ElementsAre("disconnect xplane", "at 127.0.0.2:49010", "make xplane",
                                 "destroy xplane", "connect xplane"));
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"xplane","connected":false})",
                                          R"(sim-status {"source":"xplane","connected":true})",
                                          R"(aircraft-state {"parkingBrake":true})"));
}

// A source stuck on NaN once flooded the page with the same state ten times a second.
TEST_F(WorkerTest, StateHoldingNaNIsPublishedOnceUntilSomethingChanges) {
    AircraftState nan;
    nan.speed_ias = std::numeric_limits<double>::quiet_NaN();
    AircraftState nan_then_number = nan;
    nan_then_number.speed_ias = 120.0;
    scripts[SimSource::xplane] = {SimReading{nan, true}, SimReading{nan, true},
                                  SimReading{nan, true}, SimReading{nan_then_number, true},
                                  SimReading{nan, true}};
    control->select(SimSource::xplane);
    passes(5);
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"xplane","connected":false})",
                                          R"(sim-status {"source":"xplane","connected":true})",
                                          R"(aircraft-state {"speed.ias":null})",
                                          R"(aircraft-state {"speed.ias":120.0})",
                                          R"(aircraft-state {"speed.ias":null})"));
}

// The pages drop the state with the link, so the same values are sent again when it returns.
TEST_F(WorkerTest, RegainedConnectionSendsItsStateAgainEvenUnchanged) {
    scripts[SimSource::xplane] = {SimReading{brake_set(), true}, SimReading{std::nullopt, false},
                                  SimReading{brake_set(), true}, SimReading{brake_set(), true}};
    control->select(SimSource::xplane);
    passes(5);
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"xplane","connected":false})",
                                          R"(sim-status {"source":"xplane","connected":true})",
                                          R"(aircraft-state {"parkingBrake":true})",
                                          R"(sim-status {"source":"xplane","connected":false})",
                                          R"(sim-status {"source":"xplane","connected":true})",
                                          R"(aircraft-state {"parkingBrake":true})"));
}

TEST_F(WorkerTest, NewSourceStartsFromNothing) {
    scripts[SimSource::xplane] = {SimReading{brake_set(), true}};
    scripts[SimSource::msfs] = {SimReading{brake_set(), true}};
    control->select(SimSource::xplane);
    passes(1);
    control->select(SimSource::msfs);
    sink.events.clear();
    passes(1);
    EXPECT_THAT(sink.lines(), ElementsAre(R"(sim-status {"source":"msfs","connected":false})",
                                          R"(sim-status {"source":"msfs","connected":true})",
                                          R"(aircraft-state {"parkingBrake":true})"));
}

TEST_F(WorkerTest, FailedPublishCountsAsPublished) {
    sink.fail = true;
    passes(1);
    sink.events.clear();
    passes(1);
    EXPECT_TRUE(sink.events.empty());
}

AircraftState climbing(double feet, bool gear_down) {
    AircraftState state;
    state.altitude_msl = feet;
    state.gear_down = gear_down;
    return state;
}

// In flight nearly every pass moves the altitude and nothing a rule compares it with: the pages
// get the newest such state once a second, and anything that may move a tick at once.
TEST_F(WorkerTest, HoldsChangesThatMoveNoTickForASecondAndSendsTheNewest) {
    control->set_watch(StateWatch({{"altitude.msl", {3000.0}}, {"gear.down", {}}}));
    auto& script = scripts[SimSource::xplane];
    for (int pass = 0; pass < 14; ++pass) script.push_back({climbing(1000 + pass, true), true});
    script.push_back({climbing(1014, false), true});  // the gear comes up
    script.push_back({climbing(3001, false), true});  // through the watched altitude
    script.push_back({climbing(3002, false), true});
    script.push_back({std::nullopt, false});  // lost: the held state goes first
    control->select(SimSource::xplane);
    passes(static_cast<int>(script.size()) + 1);
    std::vector<std::string> states;
    for (const auto& line : sink.lines()) {
        states.push_back(line.substr(0, line.find(',')));
    }
    EXPECT_THAT(
        states,
        ElementsAre(R"(sim-status {"source":"xplane")", R"(sim-status {"source":"xplane")",
                    R"(aircraft-state {"gear.down":true)",  // 1000: the first
                    R"(aircraft-state {"gear.down":true)",  // 1010: a second on
                    R"(aircraft-state {"gear.down":false)", R"(aircraft-state {"gear.down":false)",
                    R"(aircraft-state {"gear.down":false)",  // 3002, held
                    R"(sim-status {"source":"xplane")"));
    EXPECT_NE(sink.lines()[3].find("\"altitude.msl\":1010.0"), std::string::npos)
        << sink.lines()[3];
    EXPECT_NE(sink.lines()[6].find("\"altitude.msl\":3002.0"), std::string::npos)
        << sink.lines()[6];
}

TEST_F(WorkerTest, WithoutAWatchEveryChangeGoesAtOnce) {
    for (int pass = 0; pass < 5; ++pass) {
        scripts[SimSource::xplane].push_back({climbing(1000 + pass, true), true});
    }
    control->select(SimSource::xplane);
    passes(5);
    EXPECT_EQ(sink.lines().size(), 2u + 5u);
}

WatchedVariables watched_keys(std::initializer_list<const char*> keys) {
    WatchedVariables variables;
    for (const char* key : keys)
        variables.push_back({key, "sim/" + std::string(key), std::nullopt});
    return variables;
}

TEST_F(WorkerTest, AChangedWatchedSetReachesTheProviderOnceANewProviderBeforeItConnects) {
    control->set_watched(watched_keys({"a"}));
    control->select(SimSource::xplane);
    passes(3);
    EXPECT_THAT(watches, ElementsAre("xplane before connect a"));

    control->set_watched(watched_keys({"a", "b"}));
    passes(3);
    control->set_watched(watched_keys({}));
    passes(1);
    EXPECT_THAT(watches, ElementsAre("xplane before connect a", "xplane a,b", "xplane "));

    control->set_watched(watched_keys({"c"}));
    control->select(SimSource::msfs);
    watches.clear();
    passes(2);
    EXPECT_THAT(watches, ElementsAre("msfs before connect c"));
}

TEST_F(WorkerTest, ProblemsArePublishedAsVariableProblems) {
    SimReading with_problems{
        brake_set(),
        true,
        {{"apu", "msfs", "unknown variable"}, {"fuel", "msfs", "unknown unit \"kgs\""}}};
    scripts[SimSource::msfs] = {with_problems, SimReading{brake_set(), true}};
    control->select(SimSource::msfs);
    passes(3);
    EXPECT_THAT(
        sink.lines(),
        ElementsAre(
            R"(sim-status {"source":"msfs","connected":false})",
            R"(sim-status {"source":"msfs","connected":true})",
            R"(variable-problem {"key":"apu","source":"msfs","problem":"unknown variable"})",
            R"(variable-problem {"key":"fuel","source":"msfs","problem":"unknown unit \"kgs\""})",
            R"(aircraft-state {"parkingBrake":true})"));
}

TEST_F(WorkerTest, WatchedValuesArePublishedWhenTheyChangeAndNaNOnce) {
    const auto fuel = [](std::optional<double> value) {
        AircraftState state;
        state.watched = {{"fuel", value}};
        return SimReading{state, true};
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    scripts[SimSource::xplane] = {fuel(std::nullopt), fuel(nan), fuel(nan),
                                  fuel(5.0),          fuel(5.0), fuel(std::nullopt)};
    control->select(SimSource::xplane);
    passes(7);
    EXPECT_THAT(sink.lines(),
                ElementsAre(R"(sim-status {"source":"xplane","connected":false})",
                            R"(sim-status {"source":"xplane","connected":true})",
                            R"(aircraft-state {})", R"(aircraft-state {"fuel":null})",
                            R"(aircraft-state {"fuel":5.0})", R"(aircraft-state {})"));
}

SimReading identified(std::optional<AircraftIdentity> identity, bool connected = true) {
    SimReading reading{AircraftState{}, connected};
    reading.identity = std::move(identity);
    return reading;
}

// Identity once known and on each change; nulls when the source goes away, but only after an
// aircraft was told.
TEST_F(WorkerTest, IdentityIsPublishedWhenKnownAndChangedAndNulledOnDisconnect) {
    const AircraftIdentity b738{"B738", "Boeing 737-800X"};
    scripts[SimSource::xplane] = {identified(std::nullopt),
                                  identified(b738),
                                  identified(b738),
                                  identified(AircraftIdentity{"C172", "Cessna 172 SP"}),
                                  identified(std::nullopt, false),
                                  identified(std::nullopt, true),
                                  identified(std::nullopt, false)};
    control->select(SimSource::xplane);
    passes(7);
    std::vector<std::string> identities;
    for (const auto& line : sink.lines()) {
        if (line.starts_with("aircraft-identity") || line.starts_with("sim-status"))
            identities.push_back(line);
    }
    EXPECT_THAT(
        identities,
        ElementsAre(
            R"(sim-status {"source":"xplane","connected":false})",
            R"(sim-status {"source":"xplane","connected":true})",
            R"(aircraft-identity {"source":"xplane","icao":"B738","title":"Boeing 737-800X"})",
            R"(aircraft-identity {"source":"xplane","icao":"C172","title":"Cessna 172 SP"})",
            R"(aircraft-identity {"source":"xplane","icao":null,"title":null})",
            R"(sim-status {"source":"xplane","connected":false})",
            R"(sim-status {"source":"xplane","connected":true})",
            R"(sim-status {"source":"xplane","connected":false})"));
}

TEST_F(WorkerTest, ASourceChangeNullsTheIdentityOfTheOldSource) {
    scripts[SimSource::xplane] = {identified(AircraftIdentity{"B738", std::nullopt})};
    scripts[SimSource::msfs] = {identified(std::nullopt)};
    control->select(SimSource::xplane);
    passes(1);
    control->select(SimSource::msfs);
    sink.events.clear();
    passes(1);
    EXPECT_THAT(
        sink.lines(),
        ElementsAre(R"(aircraft-identity {"source":"xplane","icao":null,"title":null})",
                    R"(sim-status {"source":"msfs","connected":false})",
                    R"(sim-status {"source":"msfs","connected":true})", "aircraft-state {}"));
}

// The explanation follows the reason, not every poll: the same reason twice is told once.
TEST_F(WorkerTest, TheConnectionIsToldWhenItsReasonChangesWithTheAddressTried) {
    scripts[SimSource::xplane] = {
        silent_because(LinkReason::no_data_yet), silent_because(LinkReason::no_answer),
        silent_because(LinkReason::no_answer), SimReading{brake_set(), true},
        silent_because(LinkReason::no_answer)};
    control->select(SimSource::xplane);
    passes(5);
    EXPECT_THAT(
        sink.connections(),
        ElementsAre(
            R"({"source":"xplane","state":"connecting","reason":"no-data-yet","address":"127.0.0.1:49000"})",
            R"({"source":"xplane","state":"disconnected","reason":"no-answer","address":"127.0.0.1:49000"})",
            R"({"source":"xplane","state":"connected","reason":"connected","address":"127.0.0.1:49000"})",
            R"({"source":"xplane","state":"disconnected","reason":"no-answer","address":"127.0.0.1:49000"})"));
}

TEST_F(WorkerTest, EachSourceIsExplainedAfreshWithTheAddressSetForIt) {
    scripts[SimSource::msfs] = {silent_because(LinkReason::refused)};
    passes(1);
    control->set_address(SimSource::msfs, {"127.0.0.1", 500});
    control->select(SimSource::msfs);
    passes(2);
    control->clear_address(SimSource::msfs);
    passes(1);
    EXPECT_THAT(
        sink.connections(),
        ElementsAre(
            R"({"source":"mock","state":"connecting","reason":"no-data-yet","address":null})",
            R"({"source":"mock","state":"connected","reason":"connected","address":null})",
            R"({"source":"msfs","state":"connecting","reason":"no-data-yet","address":"127.0.0.1:500"})",
            R"({"source":"msfs","state":"disconnected","reason":"refused","address":"127.0.0.1:500"})",
            R"({"source":"msfs","state":"connecting","reason":"no-data-yet","address":null})",
            R"({"source":"msfs","state":"disconnected","reason":"refused","address":null})"));
}

}  // namespace
}  // namespace quilmora
