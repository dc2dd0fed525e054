#include "updater/setup_program.h"

#include "storage/atomic_write.h"

namespace quilmora::updater {

SetupProgram::SetupProgram(std::filesystem::path folder, std::string product, ProgramStarter start)
    : folder_(std::move(folder)), product_(std::move(product)), start_(std::move(start)) {}

Status SetupProgram::ready() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_, error)) {
        return Status::failure("cannot keep the installer in " + folder_.string() + ": " +
                               error.message());
    }
    return succeeded();
}

Status SetupProgram::install(std::string_view package, std::string_view version) {
    if (const auto folder = ready(); !folder.ok()) return folder;
    // The version is the manifest's, checked to be a semantic version: it names no other folder.
    const auto file = folder_ / (product_ + "-" + std::string(version) + "-setup.exe");
    if (auto written = write_file_atomically(file, package); !written.ok()) return written;
    const std::lock_guard lock(mutex_);
    kept_ = file;
    return succeeded();
}

std::optional<std::filesystem::path> SetupProgram::kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
}

Status SetupProgram::run() {
    const auto installer = kept();
    if (!installer) return Status::failure("no update was installed");
    return start_(*installer, std::string(kUpdateArguments));
}

}  // namespace quilmora::updater
