/*
 * Follows a watched set from watch() to the values in a reading, while the fake simulator records
 * the calls with their send ids. The provider adds the set's MSFS addresses under a second
 * definition, asks for it once a second and fills the values by position. A changed set or a
 * refused address clears that definition and builds it again under a new request id, so late data
 * of the old layout can be told apart. The tests compare send ids to prove the order of calls, and
 * address their data and exceptions with the ids the provider used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "msfs_provider_fixture.h"

// The aircraft's own variables: their definition beside the standard one, rebuilt when the set
// changes or the simulator refuses one of them, and their values.

namespace quilmora::msfs_test {
namespace {

using testing::exception_message;
using Values = std::vector<std::pair<std::string, std::optional<double>>>;

constexpr std::uint32_t kWatched = 1;  // the watched variables' definition id
constexpr std::uint32_t kNameUnrecognized = 7;

// One variable of each kind: an L:var with a unit, one for X-Plane only, a SimVar with an index
// and no unit.
const WatchedVariables kSet{
    {"oil.temp", std::nullopt, "L:OIL_TEMP|Celsius"},
    {"xp.only", "sim/cockpit/switches/foo", std::nullopt},
    {"eng.rpm", "sim/flightmodel/engine/rpm[0]", "GENERAL ENG RPM:1"},
};

// The index is in both key and address, so a value equal to the index shows whether it reached the
// right variable. The addresses carry no unit, and there is no X-Plane side.
WatchedVariables numbered(std::size_t count) {
    WatchedVariables set;
    for (std::size_t i = 0; i < count; ++i) {
        set.push_back({"v" + std::to_string(i), std::nullopt, "L:V" + std::to_string(i)});
    }
    return set;
}

std::vector<std::string> names(const std::vector<testing::DefinitionCall>& calls) {
    std::vector<std::string> found;
    for (const auto& call : calls) found.push_back(call.variable);
    return found;
}

// Adds the watched half to the provider fixture. poll_fresh() and watched_values() go through
// pass(), so each reading they take also moves the clock 100 ms. They bring standard data along
// because a reading whose data has gone stale carries no state. deliver_watched() just queues a
// message; a later poll takes it in.
class MsfsWatchedTest : public MsfsProviderTest {
protected:
    // The data of the latest watched request, with `values`.
    void deliver_watched(const std::vector<double>& values) {
        // The latest request id is used since the provider drops data under an older one. A failed
        // ASSERT leaves this helper before back() is called on an empty list.
        ASSERT_FALSE(sim.requests_of(kWatched).empty());
        sim.deliver(data_message(sim.requests_of(kWatched).back().request_id, kWatched, values));
    }

    // A poll with fresh standard data, so that the reading has a state.
    SimReading poll_fresh() {
        sim.deliver(data_message(kReference));
        return pass();
    }

    Values watched_values() {
        const SimReading reading = poll_fresh();
        // ASSERT cannot be used in a function that returns a value, so a missing state is reported
        // here and answered with an empty list below.
        EXPECT_TRUE(reading.state.has_value());
        return reading.state ? reading.state->watched : Values{};
    }
};

TEST_F(MsfsWatchedTest, TheWatchedDefinitionFollowsTheStandardOneAndIsAskedForOnceASecond) {
    provider.watch(kSet);
    open_registered();

    // The standard variables, the identity's two texts, then the two watched.
    ASSERT_EQ(sim.definitions.size(), kMsfsVariables.size() + 2 + 2);
    for (std::size_t i = 0; i < kMsfsVariables.size(); ++i) {
        EXPECT_EQ(sim.definitions[i].define_id, 0u) << i;
    }
    const std::pair<const char*, const char*> expected[] = {{"L:OIL_TEMP", "Celsius"},
                                                            {"GENERAL ENG RPM:1", "Number"}};
    // Two entries for a set of three, as xp.only has no MSFS address. The text after "|" becomes
    // the unit and is cut from the name; an address without it gets "Number".
    const auto watched = sim.definitions_of(kWatched);
    ASSERT_EQ(watched.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(watched[i].handle, sim.last_handle);
        EXPECT_EQ(watched[i].variable, expected[i].first);
        EXPECT_EQ(watched[i].unit, expected[i].second);
        EXPECT_EQ(watched[i].data_type, sc::kDataTypeFloat64);
        EXPECT_EQ(watched[i].epsilon, 0.0f);
        EXPECT_EQ(watched[i].datum_id, sc::kUnused);
    }
    ASSERT_EQ(sim.requests.size(), 3u);
    EXPECT_EQ(sim.requests[0].define_id, 0u) << "the standard request first";
    const auto& request = sim.requests[2];
    EXPECT_EQ(request.define_id, kWatched);
    EXPECT_NE(request.request_id, 0u) << "not the standard data's";
    EXPECT_NE(request.request_id, 1u) << "not the liveness request's";
    EXPECT_EQ(request.object_id, sc::kObjectIdUser);
    EXPECT_EQ(request.period, sc::kPeriodSecond);
    EXPECT_EQ(request.flags, 0u);
    EXPECT_GT(request.send_id, watched.back().send_id) << "asked for once all are added";

    provider.watch(kSet);  // the same set again changes nothing
    pass();
    EXPECT_TRUE(sim.clears.empty());
    EXPECT_EQ(sim.requests.size(), 3u);
}

// Standard data never clears the watched values, nor watched data the standard ones.
TEST_F(MsfsWatchedTest, EachDefinitionsDataFillsOnlyItsOwnVariables) {
    provider.watch(kSet);
    open_registered();
    AircraftState expected = reference_state();
    // The list follows the order of the set and includes xp.only, whose value stays absent
    // throughout because it is not part of the definition.
    expected.watched = {
        {"oil.temp", std::nullopt}, {"xp.only", std::nullopt}, {"eng.rpm", std::nullopt}};
    SimReading reading = poll_fresh();
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, expected) << "every key, absent until received";

    // Two values for three keys: the first belongs to oil.temp and the second to eng.rpm, as
    // xp.only takes no place in the data.
    deliver_watched({85.5, 2400.0});
    reading = pass();
    expected.watched = {{"oil.temp", 85.5}, {"xp.only", std::nullopt}, {"eng.rpm", 2400.0}};
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, expected) << "the standard values stay";

    std::array<double, 17> other = kReference;
    other[8] = 3000.0;
    sim.deliver(data_message(other));
    reading = pass();
    expected.altitude_msl = 3000.0;
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(*reading.state, expected) << "the watched values stay";
}

TEST_F(MsfsWatchedTest, AChangedSetIsDefinedAnewAndDataOfTheOldLayoutIsDropped) {
    provider.watch(kSet);
    open_registered();
    const testing::RequestCall old = sim.requests_of(kWatched).back();
    deliver_watched({85.5, 2400.0});
    poll_fresh();

    // Three kinds of change at once: oil.temp keeps its key and address, flaps is new, and eng.rpm
    // keeps its key but moves from index 1 to 2. The last must lose its 2400, which belonged to
    // the other address.
    provider.watch({{"oil.temp", std::nullopt, "L:OIL_TEMP|Celsius"},
                    {"flaps", std::nullopt, "FLAPS HANDLE INDEX|Number"},
                    {"eng.rpm", std::nullopt, "GENERAL ENG RPM:2"}});
    EXPECT_EQ(watched_values(),
              (Values{{"oil.temp", 85.5}, {"flaps", std::nullopt}, {"eng.rpm", std::nullopt}}))
        << "a variable kept at the same address keeps its value";

    const auto requests = sim.requests_of(kWatched);
    // The original request, its stop under the same id, and the renewed one.
    ASSERT_EQ(requests.size(), 3u);
    const auto& stop = requests[1];
    const auto& renewed = requests[2];
    EXPECT_EQ(stop.request_id, old.request_id);
    EXPECT_EQ(stop.period, sc::kPeriodNever);
    ASSERT_EQ(sim.clears.size(), 1u);
    EXPECT_EQ(sim.clears[0].define_id, kWatched);
    EXPECT_GT(sim.clears[0].send_id, stop.send_id) << "stopped, then cleared";
    // The fake's record goes back to before the clear, so the two additions of the first layout
    // come first and the new layout starts at index 2.
    const auto added = sim.definitions_of(kWatched);
    EXPECT_EQ(names({added.begin() + 2, added.end()}),
              (std::vector<std::string>{"L:OIL_TEMP", "FLAPS HANDLE INDEX", "GENERAL ENG RPM:2"}));
    EXPECT_GT(added[2].send_id, sim.clears[0].send_id);
    EXPECT_NE(renewed.request_id, old.request_id);
    EXPECT_EQ(renewed.period, sc::kPeriodSecond);

    // The old request's message has the right length of three values but belongs to the old
    // layout, and a wrong count cannot be matched to places. If taken, the first three cases would
    // turn flaps, at index 1, into 2.0.
    const struct {
        const char* name;
        std::uint32_t request_id;
        std::vector<double> values;
    } dropped[] = {
        {"the old request", old.request_id, {1.0, 2.0, 3.0}},
        {"too few values", renewed.request_id, {1.0, 2.0}},
        {"too many values", renewed.request_id, {1.0, 2.0, 3.0, 4.0}},
        {"no values", renewed.request_id, {}},
    };
    for (const auto& c : dropped) {
        sim.deliver(data_message(c.request_id, kWatched, c.values));
        EXPECT_EQ(watched_values()[1].second, std::nullopt) << c.name;
        EXPECT_EQ(sim.open_handles.size(), 1u) << c.name;
    }
    deliver_watched({90.0, 2.0, 2100.0});
    EXPECT_EQ(watched_values(), (Values{{"oil.temp", 90.0}, {"flaps", 2.0}, {"eng.rpm", 2100.0}}));
}

TEST_F(MsfsWatchedTest, AnEmptySetStopsTheRequestAndClearsTheDefinition) {
    provider.watch(kSet);
    open_registered();
    const testing::RequestCall old = sim.requests_of(kWatched).back();

    // The change takes effect in the next poll, inside watched_values(). The 30 further passes
    // span 3 s, so a request sent again within that time would show.
    provider.watch({});
    EXPECT_EQ(watched_values(), Values{});
    for (int i = 0; i < 30; ++i) pass();

    const auto requests = sim.requests_of(kWatched);
    ASSERT_EQ(requests.size(), 2u) << "stopped, and not asked for again";
    EXPECT_EQ(requests[1].request_id, old.request_id);
    EXPECT_EQ(requests[1].period, sc::kPeriodNever);
    ASSERT_EQ(sim.clears.size(), 1u);
    EXPECT_EQ(sim.clears[0].define_id, kWatched);
    EXPECT_EQ(sim.definitions_of(kWatched).size(), 2u);
}

TEST_F(MsfsWatchedTest, ARefusedVariableIsToldOnceAndTheOthersKeepTheirPlaces) {
    provider.watch({{"a", std::nullopt, "L:A"},
                    {"b", std::nullopt, "L:NOPE|Feet"},
                    {"c", std::nullopt, "L:C"}});
    open_registered();
    const auto first_build = sim.definitions_of(kWatched);
    ASSERT_EQ(first_build.size(), 3u);
    const std::uint32_t old_request = sim.requests_of(kWatched).back().request_id;

    // The exception names the send id of the call it refuses, which leads the provider to the
    // second addition, L:NOPE. The problem's text leaves out the unit and adds the exception's
    // number.
    sim.deliver(exception_message(kNameUnrecognized, first_build[1].send_id));
    SimReading reading = poll_fresh();
    EXPECT_TRUE(reading.connected);
    EXPECT_EQ(reading.problems,
              (std::vector<VariableProblem>{{"b", "msfs", "L:NOPE (exception 7)"}}));

    const auto all = sim.definitions_of(kWatched);
    EXPECT_EQ(names({all.begin() + 3, all.end()}), (std::vector<std::string>{"L:A", "L:C"}))
        << "defined anew without it";
    ASSERT_EQ(sim.clears.size(), 1u);
    EXPECT_NE(sim.requests_of(kWatched).back().request_id, old_request);

    // The old layout's data, a repeat of the same refusal and refusals to undo the old layout
    // change nothing.
    sim.deliver(data_message(old_request, kWatched, {1.0, 2.0, 3.0}));
    sim.deliver(exception_message(kNameUnrecognized, first_build[1].send_id));
    // Index 0 is the first request, 1 its stop and 2 the renewed one. A refused stop or clear
    // leaves the connection up, unlike the exceptions in the next test.
    sim.deliver(exception_message(3, sim.requests_of(kWatched)[1].send_id));  // the stop
    sim.deliver(exception_message(3, sim.clears[0].send_id));
    // The rebuilt definition holds L:A and L:C, so 30.0 must land in c and not in b, which stays
    // in the list without a value.
    deliver_watched({10.0, 30.0});
    reading = poll_fresh();
    EXPECT_TRUE(reading.connected);
    EXPECT_TRUE(reading.problems.empty()) << "told once";
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(reading.state->watched, (Values{{"a", 10.0}, {"b", std::nullopt}, {"c", 30.0}}));
    EXPECT_EQ(sim.clears.size(), 1u);
}

// The send id decides: a refusal of a watched addition is survived, these four exceptions are not.
// They are built by functions because the send ids they name exist only after the fake has seen
// the registration.
TEST_F(MsfsWatchedTest, AnExceptionAboutAnythingElseEndsTheConnection) {
    const auto standard_addition = [](const FakeSimConnect& fake) {
        return exception_message(kNameUnrecognized, fake.definitions_of(0)[3].send_id);
    };
    const auto watched_request = [](const FakeSimConnect& fake) {
        return exception_message(12, fake.requests_of(kWatched).back().send_id);
    };
    const auto no_message_of_ours = [](const FakeSimConnect& fake) {
        return exception_message(1, fake.send_ids.last + 100);
    };
    // The message starts as a refusal of a watched addition, which would be survived if whole, so
    // its length alone must end the connection. The size field is set to 20 as well, so that
    // header and message agree.
    const auto too_short = [](const FakeSimConnect& fake) {
        Message cut =
            exception_message(kNameUnrecognized, fake.definitions_of(kWatched)[0].send_id);
        cut.resize(20);
        reinterpret_cast<sc::RecvHeader*>(cut.data())->size = 20;
        return cut;
    };
    const struct {
        const char* name;
        std::function<Message(const FakeSimConnect&)> exception;
    } cases[] = {
        {"a standard variable's addition", standard_addition},
        {"the watched request", watched_request},
        {"no message of ours", no_message_of_ours},
        {"too short to name one", too_short},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSimConnect fake;
        fake.open_result = sc::kOk;
        MsfsProvider msfs(clock, fake);
        msfs.watch(kSet);
        msfs.connect();
        fake.deliver(message_of_kind(sc::kRecvOpen));
        fake.deliver(data_message(kReference));
        // This poll registers and takes the data too; the false reading further down then comes
        // from the exception.
        ASSERT_TRUE(msfs.poll().connected);

        fake.deliver(c.exception(fake));
        const SimReading reading = msfs.poll();
        EXPECT_FALSE(reading.connected);
        EXPECT_TRUE(reading.problems.empty());
        EXPECT_TRUE(fake.open_handles.empty());
    }
}

TEST_F(MsfsWatchedTest, AThousandVariablesAreAddedInBatchesThenAskedForOnce) {
    const WatchedVariables set = numbered(kMostWatchedVariables);
    provider.watch(set);
    open_registered();

    // open_registered() has polled once, so its batch is the first entry, and the 16 counted below
    // are that one and 15 turns of the loop. The bound of 100 ends the loop if the request does
    // not come.
    std::vector<std::size_t> added_per_poll{sim.definitions_of(kWatched).size()};
    while (sim.requests_of(kWatched).empty() && added_per_poll.size() < 100) {
        const std::size_t before = sim.definitions_of(kWatched).size();
        poll_fresh();
        added_per_poll.push_back(sim.definitions_of(kWatched).size() - before);
    }
    EXPECT_EQ(added_per_poll.size(), 16u);
    EXPECT_EQ(*std::ranges::max_element(added_per_poll), kMsfsAdditionsPerPoll);
    const auto added = sim.definitions_of(kWatched);
    ASSERT_EQ(added.size(), set.size());
    for (std::size_t i = 0; i < set.size(); ++i) EXPECT_EQ(added[i].variable, *set[i].msfs) << i;
    ASSERT_EQ(sim.requests_of(kWatched).size(), 1u);
    EXPECT_TRUE(sim.clears.empty());

    std::vector<double> values(set.size());
    // Value i goes to place i, so a shift at a batch border shows as a wrong number.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    deliver_watched(values);
    const Values watched = watched_values();
    ASSERT_EQ(watched.size(), set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(watched[i], std::pair(set[i].key, std::optional<double>(i))) << i;
    }
}

// A refusal that comes while the batches are still going out starts the build again, without
// the variable.
TEST_F(MsfsWatchedTest, ARefusalDuringTheBatchesStartsTheBuildAgainWithoutIt) {
    const WatchedVariables set = numbered(200);
    provider.watch(set);
    open_registered();
    const auto first_batch = sim.definitions_of(kWatched);
    ASSERT_EQ(first_batch.size(), kMsfsAdditionsPerPoll);

    // The first batch is full but the 200 variables are not yet in, so no request has gone out.
    // That is why one request is expected in the end: there was none to stop, just a definition to
    // clear.
    sim.deliver(exception_message(kNameUnrecognized, first_batch[3].send_id));
    for (int i = 0; i < 10; ++i) {
        const SimReading reading = poll_fresh();
        EXPECT_EQ(reading.problems.size(), i == 0 ? 1u : 0u);
    }
    ASSERT_EQ(sim.clears.size(), 1u);
    ASSERT_EQ(sim.requests_of(kWatched).size(), 1u) << "asked for by the second build only";
    std::vector<std::string> rebuilt;
    for (const auto& call : sim.definitions_of(kWatched)) {
        if (call.send_id > sim.clears[0].send_id) rebuilt.push_back(call.variable);
    }
    std::vector<double> values;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < set.size(); ++i) {
        // Leaving out v3 gives 199 names and values. v4 now takes place 3 in the data but still
        // carries 4.0, which must go back to its own key.
        if (i == 3) continue;
        expected.push_back(*set[i].msfs);
        values.push_back(static_cast<double>(i));
    }
    EXPECT_EQ(rebuilt, expected);

    deliver_watched(values);
    const Values watched = watched_values();
    ASSERT_EQ(watched.size(), set.size());
    EXPECT_EQ(watched[3].second, std::nullopt);
    EXPECT_EQ(watched[199].second, 199.0);
    EXPECT_EQ(watched[4].second, 4.0) << "nothing moved into the refused one's place";
}

TEST_F(MsfsWatchedTest, ANewConnectionDefinesTheWatchedVariablesAgainAfterTheStandardOnes) {
    provider.watch(kSet);
    open_registered();
    deliver_watched({85.5, 2400.0});
    poll_fresh();

    sim.deliver(message_of_kind(sc::kRecvQuit));
    pass();
    // The first open was at 0 s and two passes have brought the clock to 0.2 s, so the next poll
    // comes at 2.2 s, past the 2.0 s wait between attempts.
    clock.advance(2s);
    pass();
    ASSERT_EQ(sim.opens.size(), 2u);
    sim.deliver(message_of_kind(sc::kRecvOpen));
    pass();

    // The fake's record spans both connections, so the calls are picked by handle. Of the new
    // one's 21, index 16 is the last standard addition, 17 and 18 are the identity's texts, and 19
    // is the first watched one.
    std::vector<testing::DefinitionCall> on_new;
    for (const auto& call : sim.definitions) {
        if (call.handle == sim.last_handle) on_new.push_back(call);
    }
    ASSERT_EQ(on_new.size(), kMsfsVariables.size() + 2 + 2);
    EXPECT_EQ(on_new[kMsfsVariables.size() - 1].define_id, 0u);
    EXPECT_EQ(on_new[kMsfsVariables.size() + 2].define_id, kWatched);
    EXPECT_TRUE(sim.clears.empty()) << "nothing to clear on a new connection";
    EXPECT_EQ(sim.requests_of(kWatched).back().handle, sim.last_handle);
    EXPECT_EQ(watched_values()[0].second, 85.5) << "kept until the new connection's data";
}

}  // namespace
}  // namespace quilmora::msfs_test
