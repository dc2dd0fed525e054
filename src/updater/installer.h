#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace quilmora::updater {

// Whether a new file can be made beside `target`: a system-wide install is not ours to replace,
// and finding out before a long download spares the pilot the wait.
Status can_replace(const std::filesystem::path& target);

// Replaces `target` with `contents` in one step: written beside it, flushed to disk, made
// executable, then renamed over it, so that an interrupted install leaves the old binary whole.
// The running process keeps its open copy; the next start runs the new one.
Status install_executable(const std::filesystem::path& target, std::string_view contents);

}  // namespace quilmora::updater
