#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// The file that holds a stored document, from a fixed list; page input never names a file.
std::optional<std::string_view> stored_file_name(std::string_view key);

// The page's stored documents, one JSON file per known key in the per-user data folder. The
// core owns the medium so that a write is on disk before it is acknowledged.
class StoredDocuments {
public:
    explicit StoredDocuments(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Every known document that holds valid JSON. A damaged file counts as absent and is moved
    // aside to "<name>.bad" so that nothing the pilot had is deleted.
    std::map<std::string, std::string> load_all() const;

    // Replaces the document atomically: temporary file, flush, rename over, flush the folder.
    // Answers the reason when the text is refused or the disk said no; the old file then stays.
    std::optional<std::string> write(std::string_view key, std::string_view text);

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::mutex write_mutex_;
};

}  // namespace quilmora
