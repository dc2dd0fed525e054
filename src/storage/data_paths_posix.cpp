#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "storage/data_paths.h"

namespace quilmora {

namespace {

const char* home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

}  // namespace

std::filesystem::path app_data_folder(std::string_view identifier) {
    return xdg_folder(std::getenv("XDG_DATA_HOME"), home_folder(), ".local/share", identifier);
}

std::filesystem::path app_cache_folder(std::string_view identifier) {
    return xdg_folder(std::getenv("XDG_CACHE_HOME"), home_folder(), ".cache", identifier);
}

}  // namespace quilmora
