#pragma once

#include <optional>
#include <string>

#include "assets/embedded_assets.h"

namespace quilmora {

// A file's bytes as the build embedded them: Brotli-compressed on Linux, stored as they are on
// Windows, whose build carries no Brotli. Nothing when the data does not match its table entry.
std::optional<std::string> unpack(const EmbeddedAsset& asset);

}  // namespace quilmora
