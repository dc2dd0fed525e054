#include "shell/stored_documents.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

namespace quilmora {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kStoredFiles{{
    {"fdc:checklist", "checklist.json"},
    {"fdc:settings", "settings.json"},
    {"fdc:theme", "theme.json"},
}};

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool is_json(std::string_view text) {
    return nlohmann::json::accept(text.begin(), text.end());
}

std::string errno_text(std::string_view what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Writes every byte, retrying short writes and interrupted calls.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<std::string> sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno_text("cannot open folder", folder);
    const bool synced = ::fsync(fd) == 0;
    const std::string error = synced ? "" : errno_text("cannot flush folder", folder);
    ::close(fd);
    return synced ? std::nullopt : std::optional(error);
}

// Writes the text into a fresh temporary file beside the target and flushes it to disk.
std::optional<std::string> write_temporary(const std::filesystem::path& target,
                                           std::string_view text,
                                           std::filesystem::path& temporary) {
    std::string name = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno_text("cannot create a temporary file for", target);
    temporary = name;
    const bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    const std::string error = ok ? "" : errno_text("cannot write", temporary);
    ::close(fd);
    if (ok) return std::nullopt;
    ::unlink(temporary.c_str());
    return error;
}

}  // namespace

std::optional<std::string_view> stored_file_name(std::string_view key) {
    for (const auto& [known_key, file] : kStoredFiles) {
        if (key == known_key) return file;
    }
    return std::nullopt;
}

std::map<std::string, std::string> StoredDocuments::load_all() const {
    std::map<std::string, std::string> documents;
    for (const auto& [key, file] : kStoredFiles) {
        const auto path = folder_ / file;
        const auto text = read_file(path);
        if (!text) continue;
        if (is_json(*text)) {
            documents.emplace(key, *text);
            continue;
        }
        std::error_code ignored;
        std::filesystem::rename(path, path.string() + ".bad", ignored);
    }
    return documents;
}

std::optional<std::string> StoredDocuments::write(std::string_view key, std::string_view text) {
    const auto file = stored_file_name(key);
    if (!file) return "unknown stored document \"" + std::string(key) + "\"";
    // A text that could not be read back would only be moved aside at the next start.
    if (!is_json(text)) return "stored document \"" + std::string(key) + "\" is not JSON";

    std::lock_guard lock(write_mutex_);
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return "cannot create " + folder_.string() + ": " + error.message();

    const auto target = folder_ / *file;
    std::filesystem::path temporary;
    if (auto failed = write_temporary(target, text, temporary)) return failed;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string failed = errno_text("cannot replace", target);
        ::unlink(temporary.c_str());
        return failed;
    }
    return sync_folder(folder_);
}

}  // namespace quilmora
