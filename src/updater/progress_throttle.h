#pragma once

#include <chrono>
#include <optional>

#include "base/clock.h"
#include "updater/progress_sink.h"

namespace quilmora::updater {

// Passes progress on at most once per interval, adding up the chunks in between: a fast
// download would otherwise send the page thousands of events a second, and the lengths passed
// on must still add up to the bytes received. Not thread-safe; one per installation.
class ProgressThrottle final : public ProgressSink {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{100};

    ProgressThrottle(ProgressSink& next, const Clock& clock,
                     std::chrono::nanoseconds interval = kDefaultInterval);

    void started(std::optional<std::uint64_t> content_length) override;
    void progress(std::uint64_t chunk_length) override;
    void finished() override;

private:
    ProgressSink& next_;
    const Clock& clock_;
    const std::chrono::nanoseconds interval_;
    std::uint64_t held_ = 0;
    std::optional<MonoTime> last_sent_;
};

}  // namespace quilmora::updater
