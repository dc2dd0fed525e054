#pragma once

#include <cstdint>
#include <optional>

namespace quilmora::updater {

// What an installation reports while it downloads: `started` once, then `progress` with the
// length of each chunk received, then `finished` when the whole package is in.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void started(std::optional<std::uint64_t> content_length) = 0;
    virtual void progress(std::uint64_t chunk_length) = 0;
    virtual void finished() = 0;
};

}  // namespace quilmora::updater
