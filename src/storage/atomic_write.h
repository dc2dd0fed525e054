#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quilmora {

// Replaces `target` with `contents` in one step: written to a temporary file beside it, flushed
// to disk, given `permissions` when set, renamed over the target, and the folder flushed so that
// the rename survives a power cut. A crash at any point leaves either the old file or the new
// one, never a mix. Answers the reason when it failed; the old file then stays as it was.
Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             std::optional<std::filesystem::perms> permissions = std::nullopt);

}  // namespace quilmora
