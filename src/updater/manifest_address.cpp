#include "updater/manifest_address.h"

namespace quilmora::updater {
namespace {

constexpr std::string_view kManifestPath =
    "/api/update/quilmora/stable/{{target}}/{{arch}}/{{current_version}}";
constexpr std::string_view kManualDownloadPath = "/api/update/quilmora/latest/";

// A trailing slash on the configured origin would otherwise double the path's first one.
std::string_view without_trailing_slash(std::string_view origin) {
    while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
    return origin;
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

std::string platform_key(std::string_view target, std::string_view arch) {
    return std::string(target) + "-" + std::string(arch);
}

std::string manifest_address(std::string_view origin, std::string_view target,
                             std::string_view arch, std::string_view current_version) {
    std::string address = std::string(without_trailing_slash(origin)) + std::string(kManifestPath);
    replace_all(address, "{{target}}", target);
    replace_all(address, "{{arch}}", arch);
    replace_all(address, "{{current_version}}", current_version);
    return address;
}

std::string manual_download_address(std::string_view origin, std::string_view target,
                                    std::string_view arch) {
    return std::string(without_trailing_slash(origin)) + std::string(kManualDownloadPath) +
           platform_key(target, arch);
}

}  // namespace quilmora::updater
