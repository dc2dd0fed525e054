#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "updater/package_installer.h"

namespace quilmora::updater {

// Starts `program` with `arguments` and leaves it running; why it could not.
using ProgramStarter =
    std::function<Status(const std::filesystem::path& program, const std::string& arguments)>;

// What the program asks of its installer when an update runs it: no questions (/S), and, as an
// update (/UPDATE), waiting for the program to end and starting the new version afterwards.
inline constexpr std::string_view kUpdateArguments = "/S /UPDATE";

// Windows: the package is the program's installer, which alone can replace the running program.
// Verified, it is kept in `folder` as "<product>-<version>-setup.exe"; `run` starts it as the
// program ends.
class SetupProgram final : public PackageInstaller {
public:
    SetupProgram(std::filesystem::path folder, std::string product, ProgramStarter start);

    Status ready() override;
    Status install(std::string_view package, std::string_view version) override;
    // The installer of the update installed last, if any.
    std::optional<std::filesystem::path> kept() const;
    // Starts the kept installer for an update; why not (none kept, or the system refused).
    Status run();

private:
    std::filesystem::path folder_;
    std::string product_;
    ProgramStarter start_;
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> kept_;
};

// The system's way of starting a program on Windows, detached from this one.
Status start_program(const std::filesystem::path& program, const std::string& arguments);

}  // namespace quilmora::updater
