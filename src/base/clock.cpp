#include "base/clock.h"

#include <thread>

namespace quilmora {

void ThreadSleeper::sleep(std::chrono::nanoseconds duration) {
    std::this_thread::sleep_for(duration);
}

double seconds_between(MonoTime earlier, MonoTime later) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(later - earlier);
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = elapsed - whole;
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

}  // namespace quilmora
