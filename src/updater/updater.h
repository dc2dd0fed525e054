#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.h"
#include "http/http_client.h"
#include "updater/manifest_address.h"
#include "updater/package_installer.h"
#include "updater/progress_sink.h"
#include "updater/release_manifest.h"

namespace quilmora::updater {

struct UpdaterConfig {
    std::string origin;      // scheme and host of the update server; empty: no updates
    std::string public_key;  // base64 minisign public key that packages must be signed with
    std::string current_version;
    std::string target{kTarget};
    std::string arch{kArch};
    std::chrono::milliseconds check_timeout{15000};
    std::chrono::milliseconds stall_timeout{30000};
    std::uint64_t max_package_bytes = 256u << 20;
    std::size_t max_manifest_bytes = 1u << 20;
};

// A newer release, as the page is told of it.
struct UpdateInfo {
    std::string version;
    std::string current_version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    nlohmann::ordered_json manifest;  // every member as received
};

// Checks for, downloads, verifies and installs releases. Safe to call from several threads:
// a check replaces the pending release, and one installation runs at a time.
class Updater {
public:
    Updater(UpdaterConfig config, std::shared_ptr<http::HttpClient> http,
            std::shared_ptr<PackageInstaller> installer);

    // A newer release, which becomes the pending one, or none; fails on network, server and
    // manifest errors. Any earlier pending release is forgotten first.
    Result<std::optional<UpdateInfo>> check(const http::HttpHeaders& headers);

    // Downloads the pending release, verifies its signature and only then installs it. On
    // failure nothing is installed and the release stays pending for a retry.
    Status install(ProgressSink& progress);

    // Forgets the pending release.
    void close();

    const UpdaterConfig& config() const { return config_; }

private:
    std::shared_ptr<const ReleaseManifest> pending() const;

    const UpdaterConfig config_;
    const std::shared_ptr<http::HttpClient> http_;
    const std::shared_ptr<PackageInstaller> installer_;
    mutable std::mutex pending_mutex_;
    std::shared_ptr<const ReleaseManifest> pending_;
    std::mutex install_mutex_;
};

}  // namespace quilmora::updater
