#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/atomic_write.h"

namespace quilmora {

namespace {

Status failure(std::string_view what, const std::filesystem::path& path, int error) {
    return Status::failure("cannot " + std::string(what) + " " + path.string() + ": " +
                           std::strerror(error));
}

// Writes every byte, retrying short writes and interrupted calls. Answers errno or 0.
int write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

// A hidden file beside the target, removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        std::string name =
            (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        path_ = name;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty() && !kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    int open_error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }
    // Closing reports write-back errors that fsync may not have.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    void keep() { kept_ = true; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
    bool kept_ = false;
};

// Makes the rename itself durable. The new contents are already in place when this runs, so a
// failure here is not reported as a failed write.
void flush_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& target, std::string_view contents,
                             std::optional<std::filesystem::perms> permissions) {
    TemporaryFile file(target);
    if (file.fd() < 0) return failure("write in", target.parent_path(), file.open_error());
    if (const int error = write_all(file.fd(), contents))
        return failure("write", file.path(), error);
    if (::fsync(file.fd()) != 0) return failure("flush", file.path(), errno);
    if (permissions && ::fchmod(file.fd(), static_cast<mode_t>(*permissions)) != 0) {
        return failure("set the permissions of", file.path(), errno);
    }
    if (const int error = file.close()) return failure("close", file.path(), error);
    if (::rename(file.path().c_str(), target.c_str()) != 0)
        return failure("replace", target, errno);
    file.keep();
    flush_folder(target.parent_path());
    return succeeded();
}

}  // namespace quilmora
