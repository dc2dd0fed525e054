#pragma once

#include <chrono>

namespace quilmora {

using MonoTime = std::chrono::steady_clock::time_point;

// Time and pacing sit behind seams so tests step a fake clock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual MonoTime now() const = 0;
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::nanoseconds duration) = 0;
};

class SteadyClock final : public Clock {
public:
    MonoTime now() const override { return std::chrono::steady_clock::now(); }
};

class ThreadSleeper final : public Sleeper {
public:
    void sleep(std::chrono::nanoseconds duration) override;
};

// Seconds between two instants as a double (whole seconds plus nanoseconds / 1e9).
double seconds_between(MonoTime earlier, MonoTime later);

}  // namespace quilmora
