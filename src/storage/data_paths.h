#pragma once

#include <filesystem>
#include <string_view>

namespace quilmora {

// The per-user application folder, "$XDG_DATA_HOME/<identifier>" ("~/.local/share/…" when the
// variable is unset or not absolute, as the XDG rules say).
std::filesystem::path app_data_folder(std::string_view identifier);

// The same rule for the cache, "$XDG_CACHE_HOME/<identifier>" ("~/.cache/…").
std::filesystem::path app_cache_folder(std::string_view identifier);

// The rule itself, on given values, so it can be tested without the environment.
std::filesystem::path xdg_folder(const char* variable_value, const char* home,
                                 std::string_view fallback, std::string_view identifier);

}  // namespace quilmora
