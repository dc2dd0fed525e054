#include <system_error>

#include "desktop/running_program.h"

namespace quilmora {

std::optional<std::filesystem::path> running_program() {
    std::error_code error;
    const auto link = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return program_from_exe_link(link.string());
}

std::string program_from_exe_link(std::string_view link) {
    constexpr std::string_view kReplaced = " (deleted)";
    if (link.ends_with(kReplaced)) link.remove_suffix(kReplaced.size());
    return std::string(link);
}

}  // namespace quilmora
