#include "updater/updater.h"

#include "updater/minisign.h"
#include "updater/semantic_version.h"

namespace quilmora::updater {
namespace {

constexpr long kNoContent = 204;

// Keeps the package in memory: it is verified whole before anything is written to disk, and
// the size cap bounds it.
class PackageBuffer final : public http::DownloadObserver {
public:
    explicit PackageBuffer(ProgressSink& progress) : progress_(progress) {}

    void started(std::optional<std::uint64_t> content_length) override {
        bytes_.clear();
        if (content_length) bytes_.reserve(*content_length);
        progress_.started(content_length);
    }
    void received(std::string_view chunk) override {
        bytes_.append(chunk);
        progress_.progress(chunk.size());
    }
    const std::string& bytes() const { return bytes_; }

private:
    ProgressSink& progress_;
    std::string bytes_;
};

}  // namespace

Updater::Updater(UpdaterConfig config, std::shared_ptr<http::HttpClient> http,
                 std::shared_ptr<PackageInstaller> installer)
    : config_(std::move(config)), http_(std::move(http)), installer_(std::move(installer)) {}

Result<std::optional<UpdateInfo>> Updater::check(const http::HttpHeaders& headers) {
    using Answer = Result<std::optional<UpdateInfo>>;
    close();
    if (config_.origin.empty()) return Answer::failure("updates are disabled in this build");
    const auto current = parse_semantic_version(config_.current_version);
    if (!current) {
        return Answer::failure("the running version \"" + config_.current_version +
                               "\" is not a semantic version");
    }

    http::GetRequest request;
    request.url =
        manifest_address(config_.origin, config_.target, config_.arch, config_.current_version);
    request.headers = headers;
    request.timeout = config_.check_timeout;
    request.max_body_bytes = config_.max_manifest_bytes;
    const auto reply = http_->get(request);
    if (!reply.ok()) return Answer::failure("the update server did not answer: " + reply.error());
    if (reply.value().status == kNoContent) return Answer::success(std::nullopt);
    if (!http::is_success(reply.value().status)) {
        return Answer::failure("the update server answered HTTP " +
                               std::to_string(reply.value().status));
    }

    auto manifest =
        parse_release_manifest(reply.value().body, platform_key(config_.target, config_.arch));
    if (!manifest.ok()) return Answer::failure("unreadable release manifest: " + manifest.error());
    const auto offered = parse_semantic_version(manifest.value().version);
    if (!offered) {
        return Answer::failure("unreadable release manifest: the version \"" +
                               manifest.value().version + "\" is not a semantic version");
    }
    if (compare(*offered, *current) <= 0) return Answer::success(std::nullopt);

    auto release = std::make_shared<const ReleaseManifest>(std::move(manifest).value());
    UpdateInfo info{release->version, config_.current_version, release->pub_date, release->notes,
                    release->raw};
    {
        const std::lock_guard lock(pending_mutex_);
        pending_ = std::move(release);
    }
    return Answer::success(std::move(info));
}

Status Updater::install(ProgressSink& progress) {
    const std::unique_lock installing(install_mutex_, std::try_to_lock);
    if (!installing) return Status::failure("an update is already being installed");
    const auto release = pending();
    if (!release) return Status::failure("no_pending_update");

    // Cheap refusals first, so that a bad build setting or a system-wide install does not cost
    // the pilot a download.
    const auto key = parse_minisign_public_key(config_.public_key);
    if (!key.ok()) {
        return Status::failure("the update key of this build is unusable: " + key.error());
    }
    if (const auto ready = installer_->ready(); !ready.ok()) return ready;

    PackageBuffer package(progress);
    http::DownloadRequest request;
    request.url = release->url;
    request.stall_timeout = config_.stall_timeout;
    request.max_bytes = config_.max_package_bytes;
    if (const auto downloaded = http_->download(request, package); !downloaded.ok()) {
        return Status::failure("download failed: " + downloaded.error());
    }
    progress.finished();

    if (const auto verified = verify_minisign(key.value(), release->signature, package.bytes());
        !verified.ok()) {
        return Status::failure("signature refused: " + verified.error());
    }
    if (const auto installed = installer_->install(package.bytes(), release->version);
        !installed.ok()) {
        return installed;
    }

    const std::lock_guard lock(pending_mutex_);
    if (pending_ == release) pending_.reset();
    return succeeded();
}

void Updater::close() {
    const std::lock_guard lock(pending_mutex_);
    pending_.reset();
}

std::shared_ptr<const ReleaseManifest> Updater::pending() const {
    const std::lock_guard lock(pending_mutex_);
    return pending_;
}

}  // namespace quilmora::updater
