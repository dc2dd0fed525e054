#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace quilmora {

// Told to the page that started a download once it is saved: `{"path"}`, where it went.
inline constexpr std::string_view kDownloadSavedEvent = "download-saved";

// Saves every download in the user's Downloads folder under a safe, never-empty name that
// overwrites nothing ("c172.json", then "c172-1.json", …), and tells the page where.
void save_downloads_in_downloads_folder(WebKitWebContext* context);

}  // namespace quilmora
