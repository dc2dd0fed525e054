#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// A file name safe to create in the Downloads folder: no folders, no control characters, no
// leading dots or spaces; "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// Creates an empty file under the first free name ("c172.json", "c172-1.json", …) so that no
// other download can take it, and answers its path. Nothing when the folder refuses.
std::optional<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                           std::string_view suggested);

}  // namespace quilmora
