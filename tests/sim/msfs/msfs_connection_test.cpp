/*
 * Drives the provider against a fake SimConnect, whose inbox holds the messages to come, and a
 * clock that moves when told. A test delivers messages, advances the clock and polls, then looks
 * at the reading and at the fake's record of opened and closed handles. Two limits are kept apart:
 * a reading goes stale after 3 s without data while its handle stays open, and the handle itself
 * is closed on an ending message or after 10 s of silence. After such a loss, reopening is left to
 * a later poll.
 */
#include <gtest/gtest.h>

#include "msfs_provider_fixture.h"

// How long a connection lives: quiet links, quits, broken pipes, liveness and reconnection.

namespace quilmora::msfs_test {
namespace {

// Exactly 3 s still counts as fresh; one nanosecond more empties the state. The handle stays, so
// the next data message restores the reading without a second open.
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
        // A new fake and provider for each case, so the counts of opens and closes start again;
        // the clock is shared and keeps running.
        Registered r(clock);
        auto& [fake, msfs] = r;
        fake.deliver(data_message(kReference));
        ASSERT_TRUE(msfs.poll().connected) << c.name;

        clock.advance(500ms);
        fake.inbox.push_back(c.dispatch);
        // This data must stay unread: the poll stops at the message before it, which leaves
        // exactly one entry in the inbox. The inbox is then cleared so that the next connection
        // does not find it.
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
        // 500 + 1500 ms made exactly 2.0 s, which is not yet enough; with 100 ms more the attempt
        // is 2.1 s old and the poll opens again.
        clock.advance(100ms);
        msfs.poll();
        EXPECT_EQ(fake.opens.size(), 2u) << c.name;
        EXPECT_EQ(fake.open_handles.size(), 1u) << c.name;
    }
}

TEST_F(MsfsProviderTest, AfterALongConnectionAQuitLeadsToAnOpenInTheNextPoll) {
    open_registered();
    // Data each second keeps both the 3 s and the 10 s limit from being met. After these 10 s the
    // last attempt is long past, yet the poll that reads the quit only closes; the open comes in
    // the one after it.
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
        {"data for another definition", data_message(kReference, 7)},
        {"null message", message_of_kind(sc::kRecvNull)},
        {"shorter than a header", message_of_kind(sc::kRecvOpen, 8)},
        {"empty", {}},
    };
    // The data behind the bad message connects the reading only if the drain got that far, and the
    // open handle shows that the bad message was not taken for an end.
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
    // The least a usable message needs, both in its buffer and in the size its header states. The
    // last case tells the two apart: the buffer is complete, but the header says full - 1, so the
    // message is dropped. A claimed size of 0 in the table means that the header gets the true
    // length.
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
    // These differ from kReference, so a value taken from a truncated message would show in the
    // comparison with reference_state().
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
        // Ten passes of 100 ms make the second. In the larger burst the data is message 100,001,
        // so at least one poll must take 10,001 messages or more to keep to it.
        EXPECT_LE(passes, 10) << "a second of passes";
        // The budget is in bytes; charging a small message at least kMsfsLeastMessageCost is what
        // turns it into a limit on the number of calls.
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
        // Built by hand instead of with Registered, because the first case must have no open
        // message.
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
    // Set before open_registered, because the first liveness request goes out at the open message.
    // Without answers the connection would be replaced after 10 s, well inside these 600 passes of
    // 100 ms.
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

    // The clock has not moved since the last data, so by age alone the old reading would still be
    // fresh. It is gone because connect drops it together with the old handle, which is closed and
    // not left open beside the new one.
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

    // A second provider on the same fake gets an open message but no data, so its empty reading
    // shows that nothing carries over from the first. The closes are counted while it is still
    // open, so its own close is not among them.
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
        // The inner block ends the provider before the checks, while the fake it works on still
        // exists; the provider must not outlive that fake.
        MsfsProvider msfs(clock, sim);
        msfs.connect();
    }
    EXPECT_EQ(sim.closed.size(), 1u);
    EXPECT_TRUE(sim.open_handles.empty());
}

}  // namespace
}  // namespace quilmora::msfs_test
