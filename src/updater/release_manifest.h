#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quilmora::updater {

// One release as the update server describes it, with the package chosen for this build.
struct ReleaseManifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;             // where the package is downloaded from
    std::string signature;       // base64 of the package's minisign signature file
    nlohmann::ordered_json raw;  // every member as received, for the page ("mandatory", …)
};

// Reads the server's reply. The package comes from "platforms"[platform_key] when the manifest
// has "platforms", otherwise from its top-level "url" and "signature".
Result<ReleaseManifest> parse_release_manifest(std::string_view body,
                                               std::string_view platform_key);

}  // namespace quilmora::updater
