#pragma once

#include "base/clock.h"

namespace quilmora::testing {

class FakeClock final : public Clock {
public:
    MonoTime now() const override { return now_; }
    void advance(std::chrono::nanoseconds step) { now_ += step; }
    void advance_seconds(double seconds) {
        advance(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
    }

private:
    MonoTime now_{std::chrono::hours(1)};
};

// Sleeping moves the fake clock forward, so a pass takes exactly its pause.
class FakeSleeper final : public Sleeper {
public:
    explicit FakeSleeper(FakeClock& clock) : clock_(clock) {}
    void sleep(std::chrono::nanoseconds duration) override { clock_.advance(duration); }

private:
    FakeClock& clock_;
};

}  // namespace quilmora::testing
