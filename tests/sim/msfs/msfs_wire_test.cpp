/*
 * Runs the provider and its wire client over real loopback sockets, with a fake clock for the
 * provider's time limits. Bytes travel in real time while that clock stands still, so the tests
 * poll until a condition holds and move the clock by hand to cross a limit. The usual course is
 * connect, registration and data, then a disturbance such as silence, broken bytes or a flood; the
 * tests then check what the reading says and whether the connection was kept or replaced. The
 * tests of the wire client alone look at its results for bad addresses, a refused connect and
 * foreign handles.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "net/tcp_stream.h"
#include "support/fake_clock.h"
#include "wire_rig.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
namespace sc = simconnect;
using testing::FakeSimConnectServer;

using testing::is_connected;
using testing::kReference;
using testing::poll_until;
using testing::Rig;
using testing::TcpRig;

TEST(MsfsWire, RegistersOverTheSocketAndTurnsDataIntoState) {
    const struct {
        const char* name;
        std::uint32_t server_protocol;
        const char* address;
    } cases[] = {
        {"MSFS 2020 on IPv4", sc::kProtocolMsfs2020, "127.0.0.1"},
        {"MSFS 2024 on IPv6", sc::kProtocolMsfs2024, "::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeClock clock;
        TcpRig rig(clock, c.server_protocol, c.address);
        rig.provider.connect();
        ASSERT_TRUE(rig.registered(1));

        const auto sent = rig.server.messages_of(1);
        // Send ids start at 1 and leave no gaps. The index also gives the message: 0 is the open,
        // 1 to 17 are the standard definitions and 18 is their request.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].protocol, sc::kProtocolMsfs2020) << "we speak 2020's to both";
            EXPECT_EQ(sent[i].send_id, i + 1) << "each message has its own send id";
        }
        EXPECT_EQ(sent[0].type, 0x01u);
        EXPECT_EQ(sent[0].text(16, 256), "Quilmora");
        for (std::size_t i = 0; i < kMsfsVariables.size(); ++i) {
            const auto& definition = sent[1 + i];
            EXPECT_EQ(definition.type, 0x0Cu);
            // 16 bytes of header, 4 of definition id, 256 of name, 256 of unit and three words of
            // 4 make 544. The name therefore starts at 20, the unit at 276 and the data type at
            // 532.
            EXPECT_EQ(definition.size, 544u);
            EXPECT_EQ(definition.word(16), 0u) << "definition id";
            EXPECT_EQ(definition.text(20, 256), kMsfsVariables[i].name);
            EXPECT_EQ(definition.text(276, 256), kMsfsVariables[i].unit);
            EXPECT_EQ(definition.word(532), sc::kDataTypeFloat64);
            EXPECT_EQ(definition.word(536), 0u) << "epsilon 0.0f";
            EXPECT_EQ(definition.word(540), sc::kUnused) << "datum id";
        }
        const auto& request = sent[1 + kMsfsVariables.size()];
        EXPECT_EQ(request.type, 0x0Eu);
        // A header of 16 bytes and eight words of 4.
        EXPECT_EQ(request.size, 48u);
        const std::uint32_t fields[] = {0, 0, sc::kObjectIdUser, sc::kPeriodSecond, 0, 0, 0, 0};
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            EXPECT_EQ(request.word(16 + 4 * f), fields[f]) << "request field " << f;
        }

        ASSERT_TRUE(rig.server.send_data(kReference));
        SimReading reading;
        // The data has to cross the socket first, so a single poll might miss it. The predicate
        // copies the reading out because the one that brought the data is the one to check.
        ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading& r) {
            reading = r;
            return r.connected;
        }));
        ASSERT_TRUE(reading.state.has_value());
        EXPECT_EQ(reading.state->gear_down, true);
        EXPECT_EQ(reading.state->flaps_position, 15.0);
        EXPECT_EQ(reading.state->altitude_msl, 2500.0);
        EXPECT_EQ(reading.state->parking_brake, false);
    }
}

TEST(MsfsWire, SilenceOver3SecondsIsNotConnectedButKeepsTheConnection) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.start_receiving();

    // At exactly 3 s the data still counts and one nanosecond later it does not: the limit must be
    // exceeded, not reached.
    clock.advance(3s);
    EXPECT_TRUE(rig.provider.poll().connected);
    clock.advance(1ns);
    const SimReading stale = rig.provider.poll();
    EXPECT_FALSE(stale.connected);
    EXPECT_FALSE(stale.state.has_value());
    EXPECT_FALSE(rig.server.closed(1));
    EXPECT_EQ(rig.streams.opens, 1);

    // Fresh data revives the reading on the same connection, so a silence of this length costs no
    // new registration.
    ASSERT_TRUE(rig.server.send_data(kReference));
    EXPECT_TRUE(poll_until(rig.provider, is_connected));
    EXPECT_EQ(rig.server.connections(), 1);
}

// Each of these ends the connection in the poll that meets it; a new TCP connection follows
// once the last attempt is more than 2.0 s old, and registers afresh.
TEST(MsfsWire, QuitHostileBytesAndHangUpsEndTheConnectionAndANewOneFollows) {
    // Writes size, protocol and id, lowest byte first, and leaves zeros up to length. The stated
    // size and the bytes sent are separate arguments, so the two can disagree: words(0x80000000u,
    // 8, 64) claims 2^31 bytes and sends 64.
    const auto words = [](std::uint32_t size, std::uint32_t id, std::size_t length) {
        std::vector<std::byte> bytes(length);
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<std::byte>(size >> (8 * i));
            bytes[4 + i] = static_cast<std::byte>(sc::kProtocolMsfs2020 >> (8 * i));
            bytes[8 + i] = static_cast<std::byte>(id >> (8 * i));
        }
        return bytes;
    };
    const std::string text = "HTTP/1.1 400 Bad Request\r\n\r\n";
    // Read as a size with the lowest byte first, the letters "HTTP" give 0x50545448, about 1.3
    // billion bytes, far more than arrives.
    std::vector<std::byte> garbage(text.size());
    std::memcpy(garbage.data(), text.data(), text.size());

    // The case past the buffer limit sends just 64 bytes, so the size must be refused from the
    // header and not waited for. The last case is as long as it states and still ends the
    // connection, since it holds no value.
    const struct {
        const char* name;
        std::function<void(FakeSimConnectServer&)> send;
    } cases[] = {
        {"quit", [](FakeSimConnectServer& s) { s.send_quit(); }},
        {"exception", [](FakeSimConnectServer& s) { s.send_exception(); }},
        {"the simulator hangs up", [](FakeSimConnectServer& s) { s.hang_up(); }},
        {"garbage", [&](FakeSimConnectServer& s) { s.send_raw(garbage); }},
        {"size field 0", [&](FakeSimConnectServer& s) { s.send_raw(words(0, 8, 12)); }},
        {"size field 2^31",
         [&](FakeSimConnectServer& s) { s.send_raw(words(0x80000000u, 8, 64)); }},
        {"size past the buffer limit",
         [&](FakeSimConnectServer& s) { s.send_raw(words(sc::kWireBufferLimit + 1, 4, 64)); }},
        {"data message without a value",
         [&](FakeSimConnectServer& s) { s.send_raw(words(40, 8, 40)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeClock clock;
        TcpRig rig(clock);
        rig.start_receiving();

        clock.advance(500ms);
        c.send(rig.server);
        SimReading reading;
        // Waits until the reading is not connected and the server has seen the close as well. The
        // fake clock stands still meanwhile, so the retry times below stay exact.
        ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading& r) {
            reading = r;
            return !r.connected && rig.server.closed(1);
        }));
        EXPECT_FALSE(reading.state.has_value());

        clock.advance(1500ms);  // the last attempt is exactly 2.0 s old
        rig.provider.poll();
        EXPECT_EQ(rig.streams.opens, 1);
        clock.advance(100ms);
        rig.provider.poll();
        EXPECT_EQ(rig.streams.opens, 2);
        ASSERT_TRUE(rig.registered(2)) << "a new TCP connection, registered again";
        ASSERT_TRUE(rig.server.send_data(kReference));
        EXPECT_TRUE(poll_until(rig.provider, is_connected));
    }
}

// The client must hold a fragment across polls and join it with what comes later. Starting from a
// stale reading makes this visible: the reading turns connected again once the whole data message
// is in.
TEST(MsfsWire, APartMessageWaitsForTheRestWithoutEndingTheConnection) {
    std::array<double, 17> higher = kReference;
    higher[8] = 3000.0;
    // Inside the header, and inside the values.
    for (const std::size_t cut : {std::size_t{5}, std::size_t{88}}) {
        SCOPED_TRACE(cut);
        testing::FakeClock clock;
        TcpRig rig(clock);
        rig.start_receiving();

        // Stale first, with the liveness request that brings answered: a simulator never puts
        // one message inside another.
        clock.advance(3001ms);
        ASSERT_TRUE(rig.settled());
        const std::vector<std::byte> whole = rig.server.data_message(higher);
        // Counted after settling, so that before + cut means the fragment itself has been read off
        // the socket, not an answer to a liveness request.
        const std::size_t before = rig.streams.received;
        rig.server.send_raw({whole.begin(), whole.begin() + cut});
        ASSERT_TRUE(poll_until(
            rig.provider, [&](const SimReading&) { return rig.streams.received == before + cut; }));
        // The clock does not move here, so these polls test repeated looks at an unfinished
        // message and not a time limit.
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(rig.provider.poll().connected);
        EXPECT_FALSE(rig.server.closed(1));

        rig.server.send_raw({whole.begin() + cut, whole.end()});
        SimReading reading;
        ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading& r) {
            reading = r;
            return r.connected;
        }));
        EXPECT_EQ(reading.state->altitude_msl, 3000.0);
        EXPECT_EQ(rig.streams.opens, 1);
    }
}

// The server writes as fast as the socket takes it; a poll reads no more than its budget and
// what one read brings beyond it, each read into no more than the buffer limit.
TEST(MsfsWire, AFloodIsReadInBoundedPollsUntilItsLastMessage) {
    constexpr int kFlood = 100'000;
    constexpr std::size_t kFloodBytes = kFlood * (sc::kDataValuesOffset + kMsfsDataSize);
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.start_receiving();
    rig.server.start_flood(kFlood);

    std::size_t polls = 0;
    std::size_t most_received = 0;
    SimReading reading;
    // A limit in real time, since the flood's speed depends on the machine and not on the fake
    // clock.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t received = rig.streams.received;
        reading = rig.provider.poll();
        ++polls;
        // The growth of the total across one poll is what that poll took; the largest such step is
        // held against the budget below.
        most_received = std::max(most_received, rig.streams.received - received);
        // The altitude serves as a serial number counted from 0, so kFlood - 1 marks the last
        // message.
        if (reading.state && reading.state->altitude_msl == kFlood - 1.0) break;
    }
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(reading.state->altitude_msl, kFlood - 1.0) << "the last message arrived";
    EXPECT_TRUE(reading.connected);
    EXPECT_GE(polls, kFloodBytes / kMsfsDrainBytesPerPoll);
    EXPECT_LE(most_received, kMsfsDrainBytesPerPoll + sc::kWireBufferLimit);
    EXPECT_LE(rig.streams.largest_receive, sc::kWireBufferLimit);
    EXPECT_EQ(rig.streams.opens, 1);
    EXPECT_FALSE(rig.server.closed(1));
}

// 20,000 header-only messages of kinds the connector drops, the null message among them, then
// the data. Counting only the passes that found bytes waiting (the bytes travel in real time
// while the fake clock stands), the data is in before a second of passes has gone by.
TEST(MsfsWire, ABurstOfSmallMessagesHoldsTheDataBackLessThanASecond) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.start_receiving();
    ASSERT_TRUE(rig.settled());

    std::array<double, 17> higher = kReference;
    higher[8] = 3000.0;
    std::vector<std::byte> burst;
    const std::uint32_t kinds[] = {sc::kRecvNull, sc::kRecvEvent, sc::kRecvSystemState};
    for (int i = 0; i < 20'000; ++i) {
        const auto one = rig.server.message(kinds[i % 3], sizeof(sc::RecvHeader));
        burst.insert(burst.end(), one.begin(), one.end());
    }
    rig.server.send_raw(burst);
    ASSERT_TRUE(rig.server.send_data(higher));

    int passes_with_bytes = 0;
    std::size_t received = rig.streams.received;
    ASSERT_TRUE(testing::poll_until(rig.provider, [&](const SimReading& reading) {
        if (rig.streams.received > received) ++passes_with_bytes;
        received = rig.streams.received;
        return reading.state && reading.state->altitude_msl == 3000.0;
    }));
    // Ten passes, at the worker's pause of 100 ms each, make the second.
    EXPECT_LE(passes_with_bytes, 10);
    EXPECT_EQ(rig.streams.opens, 1);
}

// The simulator hangs with the connection open: nothing answers the liveness requests, and
// after 10 s of silence the connection is closed and a new one opened, which registers again.
TEST(MsfsWire, AStalledSimulatorIsReplacedAfter10SecondsOfSilence) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.start_receiving();
    // Settling takes in what is still on its way, so the silence is counted from the clock's
    // present time.
    ASSERT_TRUE(rig.settled());
    rig.server.stall();

    // At the hundredth pass the silence is 10.0 s, which is not yet over the limit; the step after
    // the loop makes it 10.1 s.
    for (int i = 0; i < 100; ++i) {
        clock.advance(100ms);
        rig.provider.poll();
    }
    EXPECT_EQ(rig.streams.opens, 1) << "10 s exactly is still alive";
    clock.advance(100ms);
    EXPECT_FALSE(rig.provider.poll().connected);
    EXPECT_TRUE(poll_until(rig.provider, [&](const SimReading&) { return rig.server.closed(1); }));
    EXPECT_EQ(rig.streams.opens, 2) << "reopened at once: the last attempt is long past";
    ASSERT_TRUE(rig.registered(2));
    ASSERT_TRUE(rig.server.send_data(kReference));
    EXPECT_TRUE(poll_until(rig.provider, is_connected));
}

// In the simulator's menus no aircraft data comes; the liveness requests are answered, so a
// minute without data keeps the one connection.
TEST(MsfsWire, ALiveSimulatorWithoutDataKeepsItsConnection) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.provider.connect();
    ASSERT_TRUE(rig.registered(1));

    // 600 passes of 100 ms make the minute, six times the silence limit. settled() must succeed in
    // each pass, so that the answers are read before the clock goes on.
    for (int i = 0; i < 600; ++i) {
        clock.advance(100ms);
        ASSERT_TRUE(rig.settled()) << "pass " << i;
    }
    int state_requests = 0;
    for (const auto& message : rig.server.messages_of(1)) {
        if (message.type != 0x35) continue;
        ++state_requests;
        EXPECT_EQ(message.size, 16u + 4 + 256);
        EXPECT_EQ(message.word(16), 1u) << "request id";
        EXPECT_EQ(message.text(20, 256), "Sim");
    }
    // Twenty in 60 s is one in 3 s on average, well inside the 10 s of silence that would close
    // the connection.
    EXPECT_GE(state_requests, 20);
    EXPECT_EQ(rig.streams.opens, 1);
    EXPECT_FALSE(rig.server.closed(1));
    ASSERT_TRUE(rig.server.send_data(kReference));
    EXPECT_TRUE(poll_until(rig.provider, is_connected));
}

// A port nobody listens on: the one bound here, never put to listening.
TEST(WireClient, AConnectNobodyAnswersEndsInAFailure) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::acceptor holder(io);
    holder.open(asio::ip::tcp::v4());
    // Port 0 lets the system pick a free port, and holding it bound keeps another program from
    // listening there during the test.
    holder.bind({asio::ip::address_v4::loopback(), 0});

    sc::WireClient wire("127.0.0.1", holder.local_endpoint().port());
    sc::Handle handle = nullptr;
    // The connect may still be under way when open returns kOk, and its outcome then comes through
    // a later dispatch call. If it is refused at once, the loop is skipped.
    sc::HResult result = wire.open(&handle, "Quilmora", nullptr, 0, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (result == sc::kOk && std::chrono::steady_clock::now() < deadline) {
        const std::byte* message = nullptr;
        std::uint32_t length = 0;
        const sc::HResult next = wire.get_next_dispatch(handle, &message, &length);
        // In this loop kFail means that there is nothing yet, so the wait goes on. A returned kOk
        // also goes round again, and another code ends the loop as the outcome.
        if (next != sc::kFail) result = next;
    }
    // Refused at once on loopback, elsewhere once the connect has finished: told apart.
    EXPECT_EQ(result, sc::kRefused) << std::hex << result;
}

// A loopback port bound and never listening, as a wrong port in the settings.
struct ClosedPort {
    // Must stand before holder: members are built in the order of their declaration, and holder is
    // made from io.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor holder{io};

    ClosedPort() {
        holder.open(boost::asio::ip::tcp::v4());
        holder.bind({boost::asio::ip::address_v4::loopback(), 0});
    }
    std::uint16_t port() const { return holder.local_endpoint().port(); }
};

// A connected reading gives false whatever its link holds, so the reason counts just while there
// is no connection.
bool link_is(const SimReading& reading, LinkReason reason) {
    return !reading.connected && reading.link == reason;
}

// A wrong port is said to be refused, at every attempt, rather than left as a silent wait.
TEST(MsfsWire, AClosedPortIsToldAsRefused) {
    ClosedPort closed;
    testing::FakeClock clock;
    MsfsProvider provider(clock, std::make_unique<sc::WireClient>("127.0.0.1", closed.port()));
    provider.connect();
    EXPECT_TRUE(
        poll_until(provider, [](const SimReading& r) { return link_is(r, LinkReason::refused); }));
    // 2.1 s is past the 2.0 s wait between attempts. The reason must not fall back to no_data_yet
    // when the provider tries again.
    clock.advance(2100ms);
    EXPECT_TRUE(link_is(provider.poll(), LinkReason::refused)) << "the next attempt";
}

// A port that takes the connection and never says a word, as a hung simulator: no data yet
// while it may still answer, no answer once ten seconds have passed in silence.
TEST(MsfsWire, AConnectionNothingAnswersIsNoAnswerAfter10Seconds) {
    ClosedPort silent;
    // Once the port listens, the system completes the TCP connect by itself. Nothing here accepts
    // the connection or writes to it, so no byte comes back.
    silent.holder.listen();
    testing::FakeClock clock;
    MsfsProvider provider(clock, std::make_unique<sc::WireClient>("127.0.0.1", silent.port()));
    provider.connect();
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(link_is(provider.poll(), LinkReason::no_data_yet));
    }
    clock.advance(10s);
    EXPECT_TRUE(link_is(provider.poll(), LinkReason::no_data_yet)) << "10 s exactly";
    clock.advance(100ms);
    EXPECT_TRUE(link_is(provider.poll(), LinkReason::no_answer));
    // The new attempt has not been silent for 10 s yet, but the reason stays no_answer: trying
    // again does not wipe out the earlier silence.
    clock.advance(2100ms);
    EXPECT_TRUE(link_is(provider.poll(), LinkReason::no_answer)) << "the next attempt";
}

// The simulator's open message ends the question of whether it answers.
TEST(MsfsWire, AnAnsweringSimulatorWithoutDataIsNoDataYet) {
    testing::FakeClock clock;
    TcpRig rig(clock);
    rig.provider.connect();
    ASSERT_TRUE(rig.registered(1));
    EXPECT_TRUE(link_is(rig.provider.poll(), LinkReason::no_data_yet));
    ASSERT_TRUE(rig.server.send_data(kReference));
    EXPECT_TRUE(poll_until(rig.provider, is_connected));
}

TEST(WireClient, OnlyAddressLiteralsAreTried) {
    for (const char* host : {"localhost", "sim-pc", "", "256.0.0.1", "[::1]"}) {
        sc::WireClient wire(host, 500);
        // Starts out non-null, so the check below proves that a failing open writes null and does
        // not leave the handle as it was.
        sc::Handle handle = reinterpret_cast<sc::Handle>(1);
        EXPECT_EQ(wire.open(&handle, "Quilmora", nullptr, 0, nullptr, 0), sc::kFail) << host;
        EXPECT_EQ(handle, nullptr) << host;
    }
}

TEST(WireClient, CallsOnAClosedOrForeignHandleFail) {
    FakeSimConnectServer server;
    sc::WireClient wire("127.0.0.1", server.port());
    sc::Handle first = nullptr;
    ASSERT_EQ(wire.open(&first, "Quilmora", nullptr, 0, nullptr, 0), sc::kOk);
    ASSERT_NE(first, nullptr);
    int other = 0;
    const std::byte* message = nullptr;
    std::uint32_t size = 0;
    // The real connection stays open during this loop, so a call is judged by its handle and not
    // by whether the client has a connection. &other is a valid address that open did not hand
    // out.
    for (const sc::Handle handle : {sc::Handle{nullptr}, sc::Handle{&other}}) {
        EXPECT_EQ(wire.get_next_dispatch(handle, &message, &size), sc::kNotOpen);
        EXPECT_EQ(wire.add_to_data_definition(handle, 0, "PLANE ALTITUDE", "feet", 4, 0, 0),
                  sc::kNotOpen);
        EXPECT_EQ(wire.request_data_on_sim_object(handle, 0, 0, 0, 4, 0, 0, 0, 0), sc::kNotOpen);
        EXPECT_EQ(wire.clear_data_definition(handle, 1), sc::kNotOpen);
        std::uint32_t send_id = 0;
        EXPECT_EQ(wire.get_last_sent_packet_id(handle, &send_id), sc::kNotOpen);
        EXPECT_EQ(wire.close(handle), sc::kNotOpen);
    }
    // Succeeds, so the refused close calls above did not touch the real connection. From here on
    // the handle that was valid is answered like a foreign one.
    EXPECT_EQ(wire.close(first), sc::kOk);
    EXPECT_EQ(wire.close(first), sc::kNotOpen);
    EXPECT_EQ(wire.get_next_dispatch(first, &message, &size), sc::kNotOpen);
}

}  // namespace
}  // namespace quilmora
