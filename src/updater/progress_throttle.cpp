#include "updater/progress_throttle.h"

namespace quilmora::updater {

ProgressThrottle::ProgressThrottle(ProgressSink& next, const Clock& clock,
                                   std::chrono::nanoseconds interval)
    : next_(next), clock_(clock), interval_(interval) {}

void ProgressThrottle::started(std::optional<std::uint64_t> content_length) {
    held_ = 0;
    last_sent_.reset();
    next_.started(content_length);
}

void ProgressThrottle::progress(std::uint64_t chunk_length) {
    held_ += chunk_length;
    const auto now = clock_.now();
    if (last_sent_ && now - *last_sent_ < interval_) return;
    last_sent_ = now;
    next_.progress(held_);
    held_ = 0;
}

void ProgressThrottle::finished() {
    if (held_ > 0) next_.progress(held_);
    held_ = 0;
    next_.finished();
}

}  // namespace quilmora::updater
