// The update commands end to end: the platform's HTTP client against a server on loopback,
// packages signed with a key made for the test, and the platform's way of installing them: over
// a temporary copy standing in for the binary on Linux, as an installer kept to run on Windows.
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

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::Delivery;
using testing::ServedResponse;

#ifdef _WIN32
using SystemHttpClient = http::WinHttpClient;
constexpr const char* kOtherPlatform = "linux-x86_64";
#else
using SystemHttpClient = http::CurlHttpClient;
constexpr const char* kOtherPlatform = "windows-x86_64";
#endif
const std::string kPlatform = updater::platform_key(updater::kTarget, "x86_64");
const std::string kManifestPath =
    "/api/update/quilmora/stable/" + std::string(updater::kTarget) + "/x86_64/0.2.2";
constexpr const char* kPackagePath = "/packages/quilmora-0.3.0";
const std::string kOldBinary = "old quilmora 0.2.2";
const std::string kKeptInstaller = "Quilmora-0.3.0-setup.exe";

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
std::string make_package() {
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

TEST_F(UpdateFlow, ANewerReleaseIsOfferedThenInstalled) {
    make_updater();
    const auto checked = check();
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(checked.value()["version"], "0.3.0");
    EXPECT_EQ(checked.value()["currentVersion"], "0.2.2");
    EXPECT_EQ(checked.value()["date"], "2025-03-07 9:05:00.0 +01:00:00");
    EXPECT_EQ(checked.value()["notes"], "Night-vision theme fixes");
    EXPECT_EQ(checked.value()["manifest"], manifest());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kManifestPath);
    EXPECT_EQ(requests[0].headers.at("x-update-channel"), "stable");
    EXPECT_EQ(requests[0].headers.at("x-update-locale"), "fr");

    const auto installed = install();
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_TRUE(installed.value().is_null());
    EXPECT_EQ(installed_package(), package);
    EXPECT_EQ(folder.names(), names_after_install());

    const auto progress = events->progress();
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(),
              (ordered_json{{"event", "Started"}, {"contentLength", package.size()}}));
    EXPECT_EQ(progress.back(), (ordered_json{{"event", "Finished"}}));
    std::uint64_t received = 0;
    for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
        ASSERT_EQ(progress[i]["event"], "Progress");
        received += progress[i]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, package.size());

    // Installed: nothing is pending any more.
    EXPECT_EQ(install().error(), "no_pending_update");
}

TEST_F(UpdateFlow, APackageOfUnannouncedLengthStartsWithoutOne) {
    serve_package({200, "", Delivery::unsized});
    make_updater();
    ASSERT_TRUE(check().ok());
    const auto installed = install();
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(events->progress().front(),
              (ordered_json{{"event", "Started"}, {"contentLength", nullptr}}));
    EXPECT_EQ(installed_package(), package);
}

TEST_F(UpdateFlow, ChecksThatFindNoUpdateOrFail) {
    const struct {
        const char* name;
        int status;
        std::string body;
        std::string error;  // part of the error text; empty: no update, and no error
    } rows[] = {
        {"204 no content", 204, "", ""},
        {"same version", 200, manifest("0.2.2").dump(), ""},
        {"older version", 200, manifest("0.2.1").dump(), ""},
        {"pre-release of this version", 200, manifest("0.2.2-rc.1").dump(), ""},
        {"500", 500, manifest().dump(), "HTTP 500"},
        {"404", 404, "", "HTTP 404"},
        {"malformed JSON", 200, manifest().dump().substr(0, 40), "not JSON"},
        {"version not semantic", 200, manifest("0.3").dump(), "not a semantic version"},
        {"missing platform", 200,
         [&] {
             auto body = manifest();
             body["platforms"].erase(kPlatform);
             return body.dump();
         }(),
         "no package for " + kPlatform},
    };
    for (const auto& row : rows) {
        server.serve(kManifestPath, {row.status, row.body, Delivery::whole});
        make_updater();
        const auto checked = check();
        const bool expect_ok = row.error.empty();
        EXPECT_EQ(checked.ok(), expect_ok) << row.name << ": " << checked.error();
        EXPECT_TRUE(checked.value().is_null()) << row.name;
        if (!expect_ok) {
            EXPECT_NE(checked.error().find(row.error), std::string::npos)
                << row.name << ": " << checked.error();
        }
        // Nothing became pending to install.
        EXPECT_EQ(install().error(), "no_pending_update") << row.name;
    }
}

TEST_F(UpdateFlow, RefusedInstallationsLeaveTheBinaryAsItWas) {
    const auto flipped = [&](std::size_t at) {
        auto changed = package;
        changed[at] ^= 0x01;
        return changed;
    };
    const auto other_key = testing::SigningKey::generate();
    const struct {
        const char* name;
        ServedResponse served;
        std::function<void(testing::SignatureFile&)> tamper;
        std::function<void(updater::UpdaterConfig&)> adjust;
        const char* why;  // part of the error text, so that no row passes for another reason
    } rows[] = {
        {"one package byte flipped",
         {200, flipped(150'000), Delivery::whole},
         {},
         {},
         "does not match its signature"},
        {"trusted comment byte flipped",
         {},
         [](auto& s) { s.trusted_comment[0] ^= 0x01; },
         {},
         "trusted comment"},
        {"wrong key id", {}, [](auto& s) { s.key_id[0] ^= 0x01; }, {}, "another key"},
        {"wrong algorithm tag",
         {},
         [](auto& s) { s.algorithm = "Ed"; },
         {},
         "does not match its signature"},
        {"signed by another key",
         {},
         [&](auto& s) {
             s = testing::sign(other_key, package);
             s.key_id = key.id;
         },
         {},
         "does not match its signature"},
        {"truncated download", {200, "", Delivery::truncated}, {}, {}, "ended early"},
        {"stalled server",
         {200, "", Delivery::stalled},
         {},
         [](auto& c) { c.stall_timeout = 300ms; },
         "stalled"},
        {"package over the size cap",
         {},
         {},
         [](auto& c) { c.max_package_bytes = 100'000; },
         "longer than 100000 bytes"},
        {"package not found", {404, "missing", Delivery::whole}, {}, {}, "HTTP 404"},
        {"unusable key setting", {}, {}, [](auto& c) { c.public_key = "bm90IGEga2V5"; }, "key"},
    };
    for (const auto& row : rows) {
        signature = testing::sign(key, package);
        if (row.tamper) row.tamper(signature);
        serve_manifest(manifest());
        serve_package(row.served);
        make_updater(row.adjust);
        ASSERT_TRUE(check().ok()) << row.name;

        const auto installed = install();
        EXPECT_FALSE(installed.ok()) << row.name;
        EXPECT_NE(installed.error().find(row.why), std::string::npos)
            << row.name << ": " << installed.error();
        expect_binary_untouched(row.name);
    }
}

TEST_F(UpdateFlow, PlainHttpPackageFromAnotherHostIsNeverFetched) {
    auto body = manifest();
    body["platforms"][kPlatform]["url"] = "http://updates.example.invalid/quilmora";
    serve_manifest(body);
    make_updater();
    ASSERT_TRUE(check().ok());
    const auto installed = install();
    EXPECT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("only HTTPS"), std::string::npos) << installed.error();
    EXPECT_TRUE(events->progress().empty());
    expect_binary_untouched("plain http");
}

TEST_F(UpdateFlow, ARetryAfterAFailureInstallsTheSameReleaseWithoutANewCheck) {
    serve_package({200, "", Delivery::truncated});
    make_updater();
    ASSERT_TRUE(check().ok());
    ASSERT_FALSE(install().ok());

    serve_package({});
    const auto retried = install();
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_EQ(installed_package(), package);
    std::size_t manifest_requests = 0;
    for (const auto& request : server.requests())
        manifest_requests += request.path == kManifestPath;
    EXPECT_EQ(manifest_requests, 1u);
}

TEST_F(UpdateFlow, OneInstallationAtATime) {
    serve_package({200, "", Delivery::stalled});
    make_updater([](auto& c) { c.stall_timeout = 30s; });
    ASSERT_TRUE(check().ok());
    auto first = std::async(std::launch::async, [this] { return install(); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (events->progress().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(events->progress().empty()) << "the first download never started";

    const auto second = install();
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error().find("already being installed"), std::string::npos) << second.error();

    server.end_stall();
    EXPECT_FALSE(first.get().ok());
    expect_binary_untouched("two installations");
}

// Downloads must never hold up the storage writes of the shared background queue.
TEST_F(UpdateFlow, ChecksAndInstallsRunOnThreadsOfTheirOwn) {
    make_updater();
    EXPECT_EQ(table.thread_of("update_check"), CommandThread::long_running);
    EXPECT_EQ(table.thread_of("update_install"), CommandThread::long_running);
    EXPECT_EQ(table.thread_of("update_close"), CommandThread::caller);
    EXPECT_EQ(table.thread_of("update_manual_url"), CommandThread::caller);
}

// The window may close during a download; the call keeps what it uses alive.
TEST_F(UpdateFlow, ABoundInstallationOutlivesTheTable) {
    make_updater();
    ASSERT_TRUE(check().ok());
    const auto installation = table.bind(CallerRole::window, "update_install", json::object());
    table = CommandTable{};
    const auto result = installation();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(installed_package(), package);
    EXPECT_EQ(events->progress().back(), (ordered_json{{"event", "Finished"}}));
}

TEST_F(UpdateFlow, TheManualDownloadNamesThisBuildsPackage) {
    make_updater([this](auto& c) { c.origin = server.origin() + "/"; });
    const auto address = table.call("update_manual_url", json::object());
    ASSERT_TRUE(address.ok()) << address.error();
    EXPECT_EQ(address.value(), server.origin() + "/api/update/quilmora/latest/" + kPlatform);
}

TEST_F(UpdateFlow, CloseForgetsThePendingUpdate) {
    make_updater();
    ASSERT_TRUE(check().ok());
    const auto closed = table.call("update_close", json::object());
    EXPECT_TRUE(closed.ok());
    EXPECT_EQ(install().error(), "no_pending_update");
    expect_binary_untouched("closed");
}

TEST_F(UpdateFlow, CheckRefusesHeadersThatCannotBeSent) {
    make_updater();
    const struct {
        const char* name;
        json args;
    } rows[] = {
        {"headers not an object", json{{"headers", json::array({"X-Update-Channel"})}}},
        {"value not a string", json{{"headers", {{"X-Update-Channel", 1}}}}},
        {"line break in a value", json{{"headers", {{"X-Update-Locale", "fr\r\nHost: evil"}}}}},
        {"space in a name", json{{"headers", {{"X Update", "stable"}}}}},
        {"empty name", json{{"headers", {{"", "stable"}}}}},
    };
    for (const auto& row : rows) {
        const auto checked = table.call("update_check", row.args);
        EXPECT_FALSE(checked.ok()) << row.name;
        EXPECT_FALSE(checked.error().empty()) << row.name;
    }
    EXPECT_TRUE(server.requests().empty());

    // Without headers the check is made all the same.
    EXPECT_TRUE(table.call("update_check", json::object()).ok());
}

TEST_F(UpdateFlow, ABuildWithoutAnOriginNeverAsks) {
    make_updater([](auto& c) { c.origin.clear(); });
    EXPECT_FALSE(check().ok());
    EXPECT_TRUE(server.requests().empty());
}

#ifdef _WIN32
// The whole of a Windows update: a signed installer (a stand-in that writes down how it was
// started) is fetched, verified, kept, and run silently as an update.
TEST_F(UpdateFlow, TheVerifiedInstallerRunsSilentlyAsAnUpdate) {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    const auto fake_setup =
        testing::read_file(std::filesystem::path(own).parent_path() / "fake_setup.exe");
    ASSERT_GT(fake_setup.size(), 1000u);
    signature = testing::sign(key, fake_setup);
    serve_manifest(manifest());
    serve_package({200, fake_setup, Delivery::whole});
    make_updater();
    ASSERT_TRUE(check().ok());
    const auto installed = install();
    ASSERT_TRUE(installed.ok()) << installed.error();

    const auto ran = setup->run();
    ASSERT_TRUE(ran.ok()) << ran.error();
    const auto arguments = folder.path() / (kKeptInstaller + ".args");
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(arguments) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    const auto line = testing::read_file(arguments);
    EXPECT_NE(line.find(kKeptInstaller + "\" /S /UPDATE"), std::string::npos) << line;
}
#endif

}  // namespace
}  // namespace quilmora
