#include "shell/updater/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace quilmora::updater {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// The temporary file is removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        const auto pattern =
            (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = mkstemp(name.data());
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        path_ = name.data();
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty() && !kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    int open_error() const { return error_; }
    const std::string& path() const { return path_; }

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
    std::string path_;
    bool kept_ = false;
};

int write_all(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const auto written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The permissions of the file to replace, which must be a regular file.
Result<mode_t> replaceable_mode(const std::filesystem::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        return Result<mode_t>::failure("cannot replace " + target.string() + ": " + reason(errno));
    }
    if (!S_ISREG(old.st_mode)) {
        return Result<mode_t>::failure("cannot replace " + target.string() +
                                       ": not a regular file");
    }
    return Result<mode_t>::success(old.st_mode & 0777);
}

// Makes the rename itself durable; the install has already happened if this fails.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Result<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Result<std::filesystem::path>::failure("cannot find the running program: " +
                                                      error.message());
    }
    return Result<std::filesystem::path>::success(std::move(path));
}

Status can_replace(const std::filesystem::path& target) {
    if (const auto mode = replaceable_mode(target); !mode.ok()) {
        return Status::failure(mode.error());
    }
    const auto folder = target.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return Status::failure("cannot write in " + folder.string() + ": " + reason(errno));
    }
    return succeeded();
}

Status install_executable(const std::filesystem::path& target, std::string_view contents) {
    const auto mode = replaceable_mode(target);
    if (!mode.ok()) return Status::failure(mode.error());

    TemporaryFile file(target);
    if (file.fd() < 0) {
        return Status::failure("cannot write in " + target.parent_path().string() + ": " +
                               reason(file.open_error()));
    }
    const auto fail = [&file](std::string_view step, int error) {
        return Status::failure("cannot " + std::string(step) + " " + file.path() + ": " +
                               reason(error));
    };
    if (const int error = write_all(file.fd(), contents); error != 0) return fail("write", error);
    if (::fsync(file.fd()) != 0) return fail("flush", errno);
    // The old binary's permissions, and always executable by its owner.
    if (::fchmod(file.fd(), mode.value() | S_IXUSR) != 0) return fail("make executable", errno);
    if (const int error = file.close(); error != 0) return fail("close", error);
    if (::rename(file.path().c_str(), target.c_str()) != 0) {
        return Status::failure("cannot move the new program over " + target.string() + ": " +
                               reason(errno));
    }
    file.keep();
    sync_folder(target.parent_path());
    return succeeded();
}

}  // namespace quilmora::updater
