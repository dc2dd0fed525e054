#include "storage/stored_documents.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>

#include "storage/atomic_write.h"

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

    return write_file_atomically(folder_ / *file, text);
}

}  // namespace quilmora
