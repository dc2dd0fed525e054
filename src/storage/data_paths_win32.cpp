#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "storage/data_paths.h"

namespace quilmora {

namespace {

// The per-user local application data folder; the temporary folder when it cannot be found.
std::filesystem::path local_app_data() {
    PWSTR path = nullptr;
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path) == S_OK) {
        folder = path;
    }
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::filesystem::path app_data_folder(std::string_view identifier) {
    return local_app_data() / identifier;
}

std::filesystem::path app_cache_folder(std::string_view identifier) {
    return local_app_data() / identifier / "cache";
}

}  // namespace quilmora
