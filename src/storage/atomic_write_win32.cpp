#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "storage/atomic_write.h"

namespace quilmora {

namespace {

Status failure(std::string_view what, const std::filesystem::path& path) {
    const std::error_code error(static_cast<int>(GetLastError()), std::system_category());
    return Status::failure("cannot " + std::string(what) + " " + path.string() + ": " +
                           error.message());
}

// Writes and flushes the temporary file; answers why not.
Status write_flushed(const std::filesystem::path& path, std::string_view contents) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failure("create", path);
    Status flushed = succeeded();
    while (!contents.empty() && flushed.ok()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        if (!WriteFile(file, contents.data(), chunk, &written, nullptr) || written == 0) {
            flushed = failure("write", path);
        }
        contents.remove_prefix(written);
    }
    if (flushed.ok() && !FlushFileBuffers(file)) flushed = failure("flush", path);
    CloseHandle(file);
    return flushed;
}

}  // namespace

// Permissions are the folder's own on Windows: the per-user data folder is the user's alone.
Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             std::optional<std::filesystem::perms>) {
    const auto temporary = target.parent_path() / (target.filename().wstring() + L".tmp");
    if (auto written = write_flushed(temporary, contents); !written.ok()) {
        DeleteFileW(temporary.c_str());
        return written;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto problem = failure("replace", target);
        DeleteFileW(temporary.c_str());
        return problem;
    }
    return succeeded();
}

}  // namespace quilmora
