#include "storage/data_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quilmora {

namespace {

const char* home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

}  // namespace

std::filesystem::path xdg_folder(const char* variable_value, const char* home,
                                 std::string_view fallback, std::string_view identifier) {
    std::filesystem::path base;
    if (variable_value && variable_value[0] == '/') {
        base = variable_value;
    } else {
        base = std::filesystem::path(home) / fallback;
    }
    return base / identifier;
}

std::filesystem::path app_data_folder(std::string_view identifier) {
    return xdg_folder(std::getenv("XDG_DATA_HOME"), home_folder(), ".local/share", identifier);
}

std::filesystem::path app_cache_folder(std::string_view identifier) {
    return xdg_folder(std::getenv("XDG_CACHE_HOME"), home_folder(), ".cache", identifier);
}

}  // namespace quilmora
