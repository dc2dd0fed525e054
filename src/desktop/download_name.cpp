#include "desktop/download_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quilmora {

namespace {

constexpr int kMaxAttempts = 10000;

bool is_unsafe(unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\';
}

std::string numbered(const std::string& name, int number) {
    if (number == 0) return name;
    const auto dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    return stem + "-" + std::to_string(number) + extension;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    // Only the last path element counts, whichever separator the page used.
    const auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
    std::string name;
    for (const char c : suggested) {
        if (!is_unsafe(static_cast<unsigned char>(c))) name += c;
    }
    const auto first = name.find_first_not_of(". ");
    name = first == std::string::npos ? "" : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    // Linux allows 255 bytes per name; keep room for the "-N" that a clash adds.
    if (name.size() > 200) name.resize(200);
    return name.empty() ? "download" : name;
}

std::optional<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                           std::string_view suggested) {
    const std::string name = safe_download_name(suggested);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (int number = 0; number < kMaxAttempts; ++number) {
        const auto path = folder / numbered(name, number);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quilmora
