#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "net/pipe_stream.h"
#include "sim/msfs/local_simconnect.h"
#include "sim/provider_factory.h"
#include "support/fake_clock.h"
#include "wire_rig.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
namespace sc = simconnect;
using testing::FakeSimConnectServer;
using testing::is_connected;
using testing::kReference;
using testing::PipeName;
using testing::poll_until;
using testing::Rig;

// A pipe of this process's own, so that test programs running side by side never meet.
std::wstring test_pipe(const wchar_t* what) {
    return L"\\\\.\\pipe\\quilmora-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + what;
}

// The provider over a pipe of its own to a fake simulator serving it.
struct PipeRig : Rig {
    PipeRig(const Clock& clock, const wchar_t* what) : PipeRig(clock, test_pipe(what)) {}

private:
    PipeRig(const Clock& clock, const std::wstring& name)
        : Rig(clock, std::make_unique<FakeSimConnectServer>(PipeName{name}),
              [name](const FakeSimConnectServer&) {
                  return [name] { return open_pipe_stream(name); };
              }) {}
};

bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        ::Sleep(1);
    }
    return false;
}

// The simulator on this computer, as a pilot without an address reaches it.
TEST(MsfsPipe, WithoutAnAddressTheMsfsSourceReadsTheSimulatorsOwnPipe) {
    FakeSimConnectServer simulator(PipeName{kSimulatorPipe});
    testing::FakeClock clock;
    const auto provider = make_provider(SimSource::msfs, clock);
    provider->connect();
    ASSERT_TRUE(poll_until(*provider, [&](const SimReading&) {
        // Opened, each variable defined, the data requested, the identity defined and asked
        // for, and the first liveness request.
        return simulator.messages_of(1).size() == 1 + kMsfsVariables.size() + 1 + 3 + 1;
    }));
    EXPECT_EQ(simulator.messages_of(1)[0].text(16, 256), "Quilmora");

    ASSERT_TRUE(simulator.send_data(kReference));
    SimReading reading;
    ASSERT_TRUE(poll_until(*provider, [&](const SimReading& r) {
        reading = r;
        return r.connected;
    }));
    ASSERT_TRUE(reading.state.has_value());
    EXPECT_EQ(reading.state->gear_down, true);
    EXPECT_EQ(reading.state->flaps_position, 15.0);
    EXPECT_EQ(reading.state->altitude_msl, 2500.0);
}

// Either side ending the pipe is seen by the other; a new pipe connection follows once the last
// attempt is more than 2.0 s old, and registers afresh.
TEST(MsfsPipe, AnEndedPipeIsSeenAndANewOneFollows) {
    const struct {
        const char* name;
        std::function<void(FakeSimConnectServer&)> end;
    } cases[] = {
        {"quit", [](FakeSimConnectServer& s) { s.send_quit(); }},
        {"the simulator hangs up", [](FakeSimConnectServer& s) { s.hang_up(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeClock clock;
        PipeRig rig(clock, L"ended");
        rig.start_receiving();

        clock.advance(500ms);
        c.end(rig.server);
        ASSERT_TRUE(poll_until(rig.provider, [&](const SimReading& r) {
            return !r.connected && rig.server.closed(1);
        }));
        clock.advance(1600ms);
        rig.provider.poll();
        EXPECT_EQ(rig.streams.opens, 2);
        ASSERT_TRUE(rig.registered(2)) << "a new pipe connection, registered again";
        ASSERT_TRUE(rig.server.send_data(kReference));
        EXPECT_TRUE(poll_until(rig.provider, is_connected));

        rig.provider.disconnect();
        EXPECT_TRUE(wait_until([&] { return rig.server.closed(2); })) << "the client's close";
    }
}

// Reads of the pipe end anywhere in a message: a part waits for the rest, and a flood, read
// in overlapped chunks, arrives whole up to its last message.
TEST(MsfsPipe, PartMessagesWaitAndAFloodArrivesWhole) {
    constexpr int kFlood = 20'000;
    testing::FakeClock clock;
    PipeRig rig(clock, L"flood");
    rig.start_receiving();

    std::array<double, 17> higher = kReference;
    higher[8] = 3000.0;
    const std::vector<std::byte> whole = rig.server.data_message(higher);
    const std::size_t before = rig.streams.received;
    rig.server.send_raw({whole.begin(), whole.begin() + 88});
    ASSERT_TRUE(poll_until(rig.provider,
                           [&](const SimReading&) { return rig.streams.received == before + 88; }));
    EXPECT_EQ(rig.provider.poll().state->altitude_msl, 2500.0);
    rig.server.send_raw({whole.begin() + 88, whole.end()});
    ASSERT_TRUE(poll_until(rig.provider, [](const SimReading& r) {
        return r.state && r.state->altitude_msl == 3000.0;
    }));

    rig.server.start_flood(kFlood);
    EXPECT_TRUE(poll_until(
        rig.provider,
        [](const SimReading& r) { return r.state && r.state->altitude_msl == kFlood - 1.0; },
        120s));
    EXPECT_LE(rig.streams.largest_receive, sc::kWireBufferLimit);
    EXPECT_EQ(rig.streams.opens, 1);
    EXPECT_FALSE(rig.server.closed(1));
}

TEST(PipeStream, APipeNobodyServesOpensNothing) {
    EXPECT_EQ(open_pipe_stream(test_pipe(L"nobody")), nullptr);
    sc::WireClient wire([] { return open_pipe_stream(test_pipe(L"nobody")); });
    sc::Handle handle = reinterpret_cast<sc::Handle>(1);
    EXPECT_EQ(wire.open(&handle, "Quilmora", nullptr, 0, nullptr, 0), sc::kFail);
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace quilmora
