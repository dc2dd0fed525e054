#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "counting_socket.h"
#include "loopback_peer.h"
#include "sim/worker.h"
#include "sim/xplane/xplane_provider.h"
#include "support/fake_clock.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;

constexpr int kFloodSize = 200'000;
constexpr int kMostPerPass = kXPlaneDrainBytesPerPoll / kXPlaneLeastDatagramCost;
constexpr int kSentBeforeSignal = 1'000;

class CountingSink final : public EventSink {
public:
    void publish(std::string_view event, const nlohmann::ordered_json&) override {
        if (event == kAircraftStateEvent) ++states;
        if (event == kSimStatusEvent) ++statuses;
    }
    int states = 0;
    int statuses = 0;
};

// Time stands still, so the flood alone decides what each pass sees.
class NoSleep final : public Sleeper {
public:
    void sleep(std::chrono::nanoseconds) override {}
};

// Sends the flood from a child process: airspeed i in datagram i, so each pass that takes any
// datagram ends on a new state. Writes one byte to `signal` once the socket's queue is full.
pid_t start_flood(std::uint16_t port, int signal) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    auto sender = testing::LoopbackPeer::bind();
    if (!sender) _exit(1);
    for (int i = 0; i < kFloodSize; ++i) {
        sender->send_to(port, testing::rref_reply({{9, static_cast<float>(i)}}));
        if (i + 1 == kSentBeforeSignal && ::write(signal, "!", 1) != 1) _exit(1);
    }
    _exit(0);
}

bool wait_for_signal(int fd) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, 30'000) == 1 && ::read(fd, &byte, 1) == 1;
}

TEST(XPlaneFlood, EveryPassStaysShortAndTheWorkerKeepsPublishing) {
    testing::FakeClock clock;
    auto peer = testing::LoopbackPeer::bind().value();
    testing::SocketLog sockets;
    auto control = std::make_shared<SimControl>();
    control->select(SimSource::xplane);
    CountingSink sink;
    NoSleep no_sleep;
    SimWorker worker(
        control, sink,
        [&](SimSource, const std::optional<SimAddress>&) {
            return std::make_unique<XPlaneProvider>(clock, SimAddress{"127.0.0.1", peer.port()},
                                                    testing::counting_opener(sockets));
        },
        no_sleep);

    worker.pass();
    const auto subscription = testing::parse_requests(peer.received());
    // The table, then the rows of the aircraft's identity.
    ASSERT_EQ(subscription.size(), 17u + 104u);

    int signal[2];
    ASSERT_EQ(pipe(signal), 0);
    const pid_t flood = start_flood(subscription[0].from_port, signal[1]);
    ASSERT_GT(flood, 0);
    if (!wait_for_signal(signal[0])) {
        kill(flood, SIGKILL);
        waitpid(flood, nullptr, 0);
        FAIL() << "the flood did not start";
    }

    int passes_with_data = 0;
    int largest_pass = 0;
    int first_pass = -1;
    bool flood_over = false;
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < give_up) {
        sockets.received = 0;
        worker.pass();
        if (first_pass < 0) first_pass = sockets.received;
        largest_pass = std::max(largest_pass, sockets.received);
        if (sockets.received > 0) ++passes_with_data;
        // Once the sender is gone, a pass that is not full has emptied the queue.
        if (flood_over && sockets.received < kMostPerPass) break;
        flood_over = flood_over || waitpid(flood, nullptr, WNOHANG) == flood;
    }
    if (!flood_over) waitpid(flood, nullptr, 0);
    close(signal[0]);
    close(signal[1]);

    EXPECT_TRUE(flood_over);
    EXPECT_GT(first_pass, 0) << "the queue was filled";
    EXPECT_LE(largest_pass, kMostPerPass);
    EXPECT_EQ(sink.states, passes_with_data) << "each pass with data published its state";
    EXPECT_EQ(sink.statuses, 2) << "not connected at the switch, then connected throughout";
}

}  // namespace
}  // namespace quilmora
