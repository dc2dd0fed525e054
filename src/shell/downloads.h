#pragma once

#include <webkit2/webkit2.h>

namespace quilmora {

// Saves every download in the user's Downloads folder under a safe, never-empty name that
// overwrites nothing ("c172.json", then "c172-1.json", …).
void save_downloads_in_downloads_folder(WebKitWebContext* context);

}  // namespace quilmora
