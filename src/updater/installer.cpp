#include "updater/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/atomic_write.h"
#include "updater/package_installer.h"

namespace quilmora::updater {
namespace {

std::string reason(int error) {
    return std::strerror(error);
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

}  // namespace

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

    // The old binary's permissions, and always executable by its owner.
    const auto permissions = static_cast<std::filesystem::perms>(mode.value() | S_IXUSR);
    return write_file_atomically(target, contents, permissions);
}

namespace {

class ExecutableReplacer final : public PackageInstaller {
public:
    explicit ExecutableReplacer(std::filesystem::path executable)
        : executable_(std::move(executable)) {}

    Status ready() override {
        if (executable_.empty()) return Status::failure("cannot find the running program");
        return can_replace(executable_);
    }
    Status install(std::string_view package, std::string_view) override {
        return install_executable(executable_, package);
    }

private:
    std::filesystem::path executable_;
};

}  // namespace

std::shared_ptr<PackageInstaller> executable_replacer(std::filesystem::path executable) {
    return std::make_shared<ExecutableReplacer>(std::move(executable));
}

}  // namespace quilmora::updater
