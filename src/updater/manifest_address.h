#pragma once

#include <string>
#include <string_view>

namespace quilmora::updater {

// What this build asks the update server for: operating system and processor of the build.
#if defined(_WIN32)
inline constexpr std::string_view kTarget = "windows";
#else
inline constexpr std::string_view kTarget = "linux";
#endif
#if defined(__x86_64__)
inline constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArch = "aarch64";
#elif defined(__arm__)
inline constexpr std::string_view kArch = "arm";
#elif defined(__i386__)
inline constexpr std::string_view kArch = "x86";
#else
#error "no update channel for this processor"
#endif

// "linux-x86_64": the member of a release manifest's "platforms" that names this build's package.
std::string platform_key(std::string_view target, std::string_view arch);

// The release manifest's address with "{{target}}", "{{arch}}" and "{{current_version}}" filled.
std::string manifest_address(std::string_view origin, std::string_view target,
                             std::string_view arch, std::string_view current_version);

// Where the page sends the pilot to fetch the latest package by hand when installing fails.
std::string manual_download_address(std::string_view origin, std::string_view target,
                                    std::string_view arch);

}  // namespace quilmora::updater
