#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/result.h"

namespace quilmora::updater {

// What an update does with its package once the signature is verified; each platform has its
// own: on Linux the package is the new program, on Windows an installer.
class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;
    // Refusals that need no download: a program that is not ours to replace, a folder that
    // cannot be written. Finding out first spares the pilot the wait.
    virtual Status ready() = 0;
    virtual Status install(std::string_view package, std::string_view version) = 0;
};

// Linux: the package replaces `executable` in one step (empty: the running program was not
// found, and installing says so).
std::shared_ptr<PackageInstaller> executable_replacer(std::filesystem::path executable);

}  // namespace quilmora::updater
