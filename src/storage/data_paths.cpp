#include "storage/data_paths.h"

namespace quilmora {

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

}  // namespace quilmora
