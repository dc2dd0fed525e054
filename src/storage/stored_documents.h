#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "storage/document_kinds.h"

namespace quilmora {

// A document, or a damaged part of one, kept beside it instead of being written over.
struct SetAsideCopy {
    std::string key;
    std::filesystem::path copy;
    std::string reason;
};

struct LoadedDocuments {
    std::map<std::string, std::string> texts;  // by key: every document that is whole
    std::vector<SetAsideCopy> set_aside;       // what was damaged and moved aside
};

// Damaged copies kept per document; older ones go.
inline constexpr int kSetAsideCopiesKept = 10;

// The page's stored documents, one JSON file per known key in the per-user data folder. The
// core owns the medium so that a write is on disk before it is acknowledged.
class StoredDocuments {
public:
    explicit StoredDocuments(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Tries the unsaved documents once more: the program is quitting.
    ~StoredDocuments();
    StoredDocuments(const StoredDocuments&) = delete;
    StoredDocuments& operator=(const StoredDocuments&) = delete;

    // Every known document that is whole. A damaged one (not JSON, or not of its kind) counts as
    // absent and is moved aside to a numbered "<name>.bad-N", so nothing the pilot had is
    // written over; the caller tells the pilot.
    LoadedDocuments load_all();

    // The document's text as stored now; empty when there is none or it cannot be read.
    std::optional<std::string> read(std::string_view key);

    // Replaces the document atomically with `text`, which the caller found to be of the key's
    // kind (storage_write checks each where it comes in). Answers the reason when the key names
    // no document or the disk said no; the old file then stays. A text the disk refused is kept
    // as the key's unsaved one until a later write of the key lands.
    Status write(std::string_view key, std::string_view text);

    // Writes each unsaved text again; answers the keys still unsaved.
    std::vector<std::string> write_unsaved();

    // Keeps a damaged part of a document that the page found (a profile it cannot read) as the
    // next numbered copy beside the document. Answers the copy's path, or why it could not.
    Result<std::filesystem::path> set_aside(std::string_view key, std::string_view text);

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path next_copy_path(std::string_view file) const;
    void drop_old_copies(std::string_view file) const;

    Status write_locked(std::string_view file, std::string_view text);

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> unsaved_;  // by key
};

}  // namespace quilmora
