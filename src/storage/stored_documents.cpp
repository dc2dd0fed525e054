#include "storage/stored_documents.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "storage/atomic_write.h"

namespace quilmora {

namespace {

constexpr std::string_view kCopyMark = ".bad-";
// A damaged part is a profile or a member, never the size of a library.
constexpr std::size_t kMaxSetAsideBytes = 16u << 20;

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers N of the "<file>.bad-N" copies in the folder.
std::vector<int> copy_numbers(const std::filesystem::path& folder, std::string_view file) {
    const std::string prefix = std::string(file) + std::string(kCopyMark);
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        int number = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [end, problem] = std::from_chars(first, last, number);
        if (problem == std::errc() && end == last && number > 0) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

std::filesystem::path StoredDocuments::next_copy_path(std::string_view file) const {
    const auto numbers = copy_numbers(folder_, file);
    const int next = numbers.empty() ? 1 : numbers.back() + 1;
    return folder_ / (std::string(file) + std::string(kCopyMark) + std::to_string(next));
}

void StoredDocuments::drop_old_copies(std::string_view file) const {
    const auto numbers = copy_numbers(folder_, file);
    const auto surplus = static_cast<std::ptrdiff_t>(numbers.size()) - kSetAsideCopiesKept;
    for (std::ptrdiff_t i = 0; i < surplus; ++i) {
        std::error_code ignored;
        std::filesystem::remove(
            folder_ / (std::string(file) + std::string(kCopyMark) + std::to_string(numbers[i])),
            ignored);
    }
}

LoadedDocuments StoredDocuments::load_all() {
    std::lock_guard lock(mutex_);
    LoadedDocuments loaded;
    for (const auto key : stored_document_keys()) {
        const auto file = *stored_file_name(key);
        const auto path = folder_ / file;
        const auto text = read_file(path);
        if (!text) continue;
        const auto problem = document_problem(key, *text);
        if (!problem) {
            loaded.texts.emplace(key, *text);
            continue;
        }
        const auto copy = next_copy_path(file);
        std::error_code error;
        std::filesystem::rename(path, copy, error);
        // Unmovable: left where it is and not handed to the page, which starts with defaults
        // but cannot write over it either while the folder refuses changes.
        if (error) continue;
        drop_old_copies(file);
        loaded.set_aside.push_back({std::string(key), copy, *problem});
    }
    return loaded;
}

std::optional<std::string> StoredDocuments::read(std::string_view key) {
    const auto file = stored_file_name(key);
    if (!file) return std::nullopt;
    std::lock_guard lock(mutex_);
    return read_file(folder_ / *file);
}

Status StoredDocuments::write(std::string_view key, std::string_view text) {
    const auto file = stored_file_name(key);
    if (!file) return Status::failure("unknown stored document \"" + std::string(key) + "\"");
    std::lock_guard lock(mutex_);
    auto written = write_locked(*file, text);
    if (!written.ok()) {
        unsaved_.insert_or_assign(std::string(key), std::string(text));
    } else if (const auto kept = unsaved_.find(key); kept != unsaved_.end()) {
        unsaved_.erase(kept);
    }
    return written;
}

std::vector<std::string> StoredDocuments::write_unsaved() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> still;
    for (auto kept = unsaved_.begin(); kept != unsaved_.end();) {
        if (!write_locked(*stored_file_name(kept->first), kept->second).ok()) {
            still.push_back(kept->first);
            ++kept;
        } else {
            kept = unsaved_.erase(kept);
        }
    }
    return still;
}

StoredDocuments::~StoredDocuments() {
    write_unsaved();
}

Status StoredDocuments::write_locked(std::string_view file, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return Status::failure("cannot create " + folder_.string() + ": " + error.message());
    return write_file_atomically(folder_ / file, text);
}

Result<std::filesystem::path> StoredDocuments::set_aside(std::string_view key,
                                                         std::string_view text) {
    using Kept = Result<std::filesystem::path>;
    const auto file = stored_file_name(key);
    if (!file) return Kept::failure("unknown stored document \"" + std::string(key) + "\"");
    if (text.size() > kMaxSetAsideBytes) {
        return Kept::failure("a damaged part is kept up to " + std::to_string(kMaxSetAsideBytes) +
                             " bytes");
    }
    std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return Kept::failure("cannot create " + folder_.string() + ": " + error.message());
    const auto copy = next_copy_path(*file);
    if (auto written = write_file_atomically(copy, text); !written.ok()) {
        return Kept::failure(written.error());
    }
    drop_old_copies(*file);
    return Kept::success(copy);
}

}  // namespace quilmora
