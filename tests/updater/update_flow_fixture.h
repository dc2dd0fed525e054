#pragma once

// The update flow's fixture: the platform's HTTP client against a server on loopback and
// packages signed with a key made for the test.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "loopback_http_server.h"
#include "minisign_signer.h"
#include "support/temp_folder.h"
#include "updater/setup_program.h"
#include "updater/update_commands.h"

#ifdef _WIN32
#include <windows.h>

#include "http/winhttp_client.h"
#else
#include "http/curl_http_client.h"
#endif

namespace quilmora::update_test {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::Delivery;
using testing::ServedResponse;

#ifdef _WIN32
using SystemHttpClient = http::WinHttpClient;
inline constexpr const char* kOtherPlatform = "linux-x86_64";
#else
using SystemHttpClient = http::CurlHttpClient;
inline constexpr const char* kOtherPlatform = "windows-x86_64";
#endif
inline const std::string kPlatform = updater::platform_key(updater::kTarget, "x86_64");
inline const std::string kManifestPath =
    "/api/update/quilmora/stable/" + std::string(updater::kTarget) + "/x86_64/0.2.2";
inline constexpr const char* kPackagePath = "/packages/quilmora-0.3.0";
inline const std::string kOldBinary = "old quilmora 0.2.2";
inline const std::string kKeptInstaller = "Quilmora-0.3.0-setup.exe";

class RecordingEvents final : public EventSink {
public:
    void publish(std::string_view event, const ordered_json& payload) override {
        const std::lock_guard lock(mutex_);
        if (event == kUpdateProgressEvent) progress_.push_back(payload);
    }
    std::vector<ordered_json> progress() const {
        const std::lock_guard lock(mutex_);
        return progress_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ordered_json> progress_;
};

// A package large enough to arrive in many chunks, with every byte value in it.
inline std::string make_package() {
    std::string package =
        "\x7f"
        "ELF quilmora 0.3.0\n";
    std::uint32_t state = 12345;
    while (package.size() < 300'000) {
        state = state * 1103515245u + 12345u;
        package.push_back(static_cast<char>(state >> 24));
    }
    return package;
}

class UpdateFlow : public ::testing::Test {
protected:
    UpdateFlow() {
        binary = folder.write("quilmora", kOldBinary);
        serve_package({});
        serve_manifest(manifest());
    }

    void make_updater(const std::function<void(updater::UpdaterConfig&)>& adjust = {}) {
        updater::UpdaterConfig config;
        config.origin = server.origin();
        config.public_key = key.setting();
        config.current_version = "0.2.2";
        config.arch = "x86_64";
        // Only the stalled server's case waits for the stall; a loaded machine (the tests run side
        // by side, under wine too) never holds a working answer back this long.
        config.stall_timeout = 10s;
        if (adjust) adjust(config);
        table = CommandTable{};
        add_update_commands(
            table,
            std::make_shared<updater::Updater>(
                config, std::make_shared<SystemHttpClient>("quilmora-tests"), make_installer()),
            events);
    }

#ifdef _WIN32
    // The installer is kept beside the binary, and run only when the test says.
    std::shared_ptr<updater::PackageInstaller> make_installer() {
        setup = std::make_shared<updater::SetupProgram>(folder.path(), "Quilmora",
                                                        updater::start_program);
        return setup;
    }
    std::string installed_package() const {
        return testing::read_file(folder.path() / kKeptInstaller);
    }
    std::set<std::string> names_after_install() const {
        return {"quilmora", kKeptInstaller};
    }

    std::shared_ptr<updater::SetupProgram> setup;
#else
    std::shared_ptr<updater::PackageInstaller> make_installer() {
        return updater::executable_replacer(binary);
    }
    std::string installed_package() const {
        return testing::read_file(binary);
    }
    std::set<std::string> names_after_install() const {
        return {"quilmora"};
    }
#endif

    ordered_json manifest(std::string version = "0.3.0") const {
        return {
            {"version", version},
            {"notes", "Night-vision theme fixes"},
            {"pub_date", "2025-03-07 9:05:00.0 +01:00:00"},
            {"mandatory", true},
            {"platforms",
             {{kOtherPlatform, {{"url", "https://example.invalid/quilmora"}, {"signature", "W"}}},
              {kPlatform,
               {{"url", server.origin() + kPackagePath}, {"signature", signature.encoded()}}}}}};
    }

    void serve_manifest(const ordered_json& body, int status = 200) {
        server.serve(kManifestPath, {status, body.dump(), Delivery::whole});
    }
    void serve_package(ServedResponse response) {
        if (response.body.empty()) response.body = package;
        server.serve(kPackagePath, std::move(response));
    }

    CommandReply check() {
        return table.call(
            "update_check",
            json{{"headers", {{"X-Update-Channel", "stable"}, {"X-Update-Locale", "fr"}}}});
    }
    CommandReply install() {
        return table.call("update_install", json::object());
    }

    void expect_binary_untouched(const std::string& name) {
        EXPECT_EQ(testing::read_file(binary), kOldBinary) << name;
        EXPECT_EQ(folder.names(), (std::set<std::string>{"quilmora"})) << name;
    }

    testing::LoopbackHttpServer server;
    testing::TempFolder folder;
    std::filesystem::path binary;
    const testing::SigningKey key = testing::SigningKey::generate();
    const std::string package = make_package();
    testing::SignatureFile signature = testing::sign(key, package);
    std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
    CommandTable table;
};

}  // namespace quilmora::update_test
