#include "updater/progress_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace quilmora::updater {
namespace {

using namespace std::chrono_literals;

class RecordingProgress final : public ProgressSink {
public:
    void started(std::optional<std::uint64_t> length) override {
        events.push_back("Started " + (length ? std::to_string(*length) : "null"));
    }
    void progress(std::uint64_t chunk) override {
        events.push_back("Progress " + std::to_string(chunk));
    }
    void finished() override { events.push_back("Finished"); }

    std::vector<std::string> events;
};

TEST(ProgressThrottle, PassesAtMostOneProgressPerIntervalWithTheBytesAddedUp) {
    testing::FakeClock clock;
    RecordingProgress page;
    ProgressThrottle throttle(page, clock, 100ms);

    throttle.started(1000);
    throttle.progress(10);  // the first goes at once
    clock.advance(30ms);
    throttle.progress(20);
    clock.advance(30ms);
    throttle.progress(30);
    clock.advance(40ms);
    throttle.progress(40);  // 100 ms after the last one sent
    clock.advance(99ms);
    throttle.progress(5);
    throttle.progress(6);
    throttle.finished();  // what is held goes before the end

    EXPECT_EQ(page.events, (std::vector<std::string>{"Started 1000", "Progress 10", "Progress 90",
                                                     "Progress 11", "Finished"}));
}

TEST(ProgressThrottle, AStartWithoutLengthAndNothingHeldAtTheEnd) {
    testing::FakeClock clock;
    RecordingProgress page;
    ProgressThrottle throttle(page, clock, 100ms);

    throttle.started(std::nullopt);
    throttle.progress(333);
    clock.advance(100ms);
    throttle.progress(333);
    throttle.finished();

    EXPECT_EQ(page.events, (std::vector<std::string>{"Started null", "Progress 333", "Progress 333",
                                                     "Finished"}));
}

}  // namespace
}  // namespace quilmora::updater
