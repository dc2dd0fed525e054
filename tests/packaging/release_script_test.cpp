// scripts/release with a minisign key made for the test, its output served on loopback to the
// real updater: what maintainers publish must be what clients install, and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "http/curl_http_client.h"
#include "loopback_http_server.h"
#include "minisign_signer.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "updater/minisign.h"
#include "updater/setup_program.h"
#include "updater/updater.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::TempFolder;

constexpr const char* kManifestPath = "/api/update/quilmora/stable/linux/x86_64/0.2.2";
constexpr const char* kPackagePath = "/packages/quilmora-0.3.0-linux-x86_64";
constexpr const char* kInstallerName = "quilmora-0.3.0-windows-x86_64-setup.exe";
const std::string kOldBinary = "old quilmora 0.2.2";
// Quotes, a line break and text outside ASCII must survive into the manifest as they are.
const std::string kNotes = "Night-vision \"red\" fixes\nÉcran plus lisible";

// An x86-64 ELF header, the version text the build embeds, then bytes of every value.
std::string fake_executable(const std::string& version) {
    std::string bytes(64, '\0');
    bytes.replace(0, 7,
                  "\x7f"
                  "ELF\x02\x01\x01");
    bytes[18] = 0x3e;
    bytes += "quilmora " + version + "\n";
    std::uint32_t state = 7;
    while (bytes.size() < 100'000) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

// A 64-bit Windows program's headers, the version as its version resource holds it (UTF-16),
// then bytes of every value.
std::string fake_installer(const std::string& version) {
    std::string bytes(0x100, '\0');
    bytes.replace(0, 2, "MZ");
    bytes[0x3c] = static_cast<char>(0x80);
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    bytes[0x84] = 0x64;
    bytes[0x85] = static_cast<char>(0x86);
    for (const char c : "ProductVersion " + version) {
        bytes += c;
        bytes += '\0';
    }
    std::uint32_t state = 11;
    while (bytes.size() < 100'000) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

class NoProgress final : public updater::ProgressSink {
public:
    void started(std::optional<std::uint64_t>) override {}
    void progress(std::uint64_t) override {}
    void finished() override {}
};

class ReleaseScript : public ::testing::Test {
protected:
    ReleaseScript() {
        make_key("key");
        executable = folder.write("build-quilmora", fake_executable("0.3.0"));
        installer = folder.write("build-setup.exe", fake_installer("0.3.0"));
    }

    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    void make_key(const std::string& name) const {
        ASSERT_EQ(std::system(("minisign -G -W -p " + at(name + ".pub") + " -s " +
                               at(name + ".key") + " >/dev/null </dev/null")
                                  .c_str()),
                  0)
            << "minisign is needed (scripts/setup installs it)";
    }

    // Every argument by name; a row of a test replaces or drops some.
    std::map<std::string, std::string> arguments() const {
        return {{"--version", "0.3.0"},
                {"--notes", kNotes},
                {"--date", "2025-03-07 09:05 +01:00"},
                {"--key", at("key.key")},
                {"--base-url", server.origin() + "/packages/"},
                {"--binary", executable.string()},
                {"--installer", installer.string()},
                {"--out", at("release")}};
    }

    int run(const std::map<std::string, std::string>& args) const {
        std::vector<std::string> argv{QUILMORA_RELEASE_SCRIPT};
        for (const auto& [name, value] : args) {
            argv.push_back(name);
            argv.push_back(value);
        }
        testing::ChildProcess script(argv);
        script.close_stdin();
        while (script.read_line(60s)) {
        }
        return script.wait(60s).value_or(-1);
    }

    std::unique_ptr<updater::Updater> make_updater(
        const std::string& public_key_file, const std::string& target = "linux",
        std::shared_ptr<updater::PackageInstaller> installer = nullptr) const {
        updater::UpdaterConfig config;
        config.origin = server.origin();
        config.public_key = testing::base64(testing::read_file(at(public_key_file)));
        config.current_version = "0.2.2";
        config.target = target;
        config.arch = "x86_64";
        return std::make_unique<updater::Updater>(
            config, std::make_shared<http::CurlHttpClient>("quilmora-tests"),
            installer ? installer : updater::executable_replacer(installed));
    }

    TempFolder folder;
    TempFolder clients;
    std::filesystem::path installed = clients.write("quilmora", kOldBinary);
    std::filesystem::path executable;
    std::filesystem::path installer;
    testing::LoopbackHttpServer server;
};

TEST_F(ReleaseScript, EveryEntryIsInTheReleaseSignedWithTheKey) {
    ASSERT_EQ(run(arguments()), 0);
    const auto manifest = json::parse(testing::read_file(at("release/manifest.json")));
    const auto entry = [&](const std::string& name) {
        return json{
            {"url", server.origin() + "/packages/" + name},
            {"signature", testing::base64(testing::read_file(at("release/" + name + ".minisig")))}};
    };
    EXPECT_EQ(manifest, (json{{"version", "0.3.0"},
                              {"notes", kNotes},
                              {"pub_date", "2025-03-07T08:05:00Z"},
                              {"platforms",
                               {{"linux-x86_64", entry("quilmora-0.3.0-linux-x86_64")},
                                {"windows-x86_64", entry(kInstallerName)}}}}));

    // What each client does with its entry: the package named by the URL, from the release
    // folder, checked against the entry's signature with the key the builds trust.
    const std::map<std::string, std::filesystem::path> sources{{"linux-x86_64", executable},
                                                               {"windows-x86_64", installer}};
    const auto key =
        updater::parse_minisign_public_key(testing::base64(testing::read_file(at("key.pub"))));
    ASSERT_TRUE(key.ok()) << key.error();
    for (const auto& [platform, item] : manifest["platforms"].items()) {
        SCOPED_TRACE(platform);
        const auto url = item["url"].get<std::string>();
        const auto package = at("release/" + url.substr(url.rfind('/') + 1));
        ASSERT_TRUE(std::filesystem::exists(package));
        EXPECT_EQ(testing::read_file(package), testing::read_file(sources.at(platform)));
        const auto verified = updater::verify_minisign(
            key.value(), item["signature"].get<std::string>(), testing::read_file(package));
        EXPECT_TRUE(verified.ok()) << verified.error();
    }
}

TEST_F(ReleaseScript, EachPlatformsUpdaterInstallsItsPackage) {
    ASSERT_EQ(run(arguments()), 0);
    const auto manifest_text = testing::read_file(at("release/manifest.json"));
    const auto package = testing::read_file(at("release/quilmora-0.3.0-linux-x86_64"));
    const auto setup = testing::read_file(at(std::string("release/") + kInstallerName));
    server.serve(kManifestPath, {200, manifest_text});
    server.serve("/api/update/quilmora/stable/windows/x86_64/0.2.2", {200, manifest_text});
    server.serve(kPackagePath, {200, package});
    server.serve(std::string("/packages/") + kInstallerName, {200, setup});

    // Windows keeps the verified installer to run as the program ends; here it is only kept.
    const auto kept_setup = std::make_shared<updater::SetupProgram>(
        clients.path() / "updates", "Quilmora",
        [](const std::filesystem::path&, const std::string&) { return succeeded(); });
    const struct {
        const char* target;
        std::shared_ptr<updater::PackageInstaller> installer;
        std::filesystem::path installed;
        const std::string& expected;
    } rows[] = {
        {"linux", nullptr, installed, package},
        {"windows", kept_setup, clients.path() / "updates" / "Quilmora-0.3.0-setup.exe", setup},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        const auto updater = make_updater("key.pub", row.target, row.installer);
        const auto checked = updater->check({});
        ASSERT_TRUE(checked.ok()) << checked.error();
        ASSERT_TRUE(checked.value().has_value());
        EXPECT_EQ(checked.value()->version, "0.3.0");
        EXPECT_EQ(checked.value()->notes, kNotes);
        NoProgress progress;
        const auto done = updater->install(progress);
        ASSERT_TRUE(done.ok()) << done.error();
        EXPECT_EQ(testing::read_file(row.installed), row.expected);
    }
}

TEST_F(ReleaseScript, TheUpdaterRefusesATamperedPackageOrAnotherKey) {
    ASSERT_EQ(run(arguments()), 0);
    const auto package = testing::read_file(at("release/quilmora-0.3.0-linux-x86_64"));
    server.serve(kManifestPath, {200, testing::read_file(at("release/manifest.json"))});
    make_key("other");

    auto tampered = package;
    tampered[tampered.size() / 2] ^= 0x01;
    const struct {
        const char* name;
        std::string served;
        const char* public_key;
        const char* error;
    } rows[] = {
        {"one bit changed", tampered, "key.pub", "does not match its signature"},
        {"a byte appended", package + "!", "key.pub", "does not match its signature"},
        {"client trusts another key", package, "other.pub", "signed with another key"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.serve(kPackagePath, {200, row.served});
        const auto updater = make_updater(row.public_key);
        EXPECT_TRUE(updater->check({}).ok());
        NoProgress progress;
        const auto done = updater->install(progress);
        EXPECT_FALSE(done.ok());
        if (!done.ok()) {
            EXPECT_NE(done.error().find(row.error), std::string::npos) << done.error();
        }
        EXPECT_EQ(testing::read_file(installed), kOldBinary);
    }
}

TEST_F(ReleaseScript, RefusesWhatWouldMakeABrokenRelease) {
    make_key("other");
    const auto script = folder.write("not-elf", "#!/bin/sh\necho quilmora 0.3.0\n");
    const auto older_installer = folder.write("older-setup.exe", fake_installer("0.2.9"));
    const struct {
        const char* name;
        std::map<std::string, std::string> changes;  // an empty value drops the argument
    } rows[] = {
        {"version not X.Y.Z", {{"--version", "0.3"}}},
        {"binary of another version", {{"--version", "0.4.0"}}},
        {"unreadable date", {{"--date", "next tuesday-ish"}}},
        {"no date", {{"--date", ""}}},
        {"no notes", {{"--notes", ""}}},
        {"missing key file", {{"--key", at("absent.key")}}},
        {"public key of another pair", {{"--public-key", at("other.pub")}}},
        {"not an executable for Linux", {{"--binary", script.string()}}},
        {"base URL without a scheme", {{"--base-url", "updates.example.org/packages"}}},
        {"installer not a Windows program", {{"--installer", script.string()}}},
        {"installer of another version", {{"--installer", older_installer.string()}}},
        {"no installer, and no origin to build one for", {{"--installer", ""}}},
    };
    for (const auto& row : rows) {
        auto args = arguments();
        for (const auto& [name, value] : row.changes) {
            if (value.empty()) {
                args.erase(name);
            } else {
                args[name] = value;
            }
        }
        EXPECT_NE(run(args), 0) << row.name;
        EXPECT_FALSE(std::filesystem::exists(at("release/manifest.json"))) << row.name;
    }
}

}  // namespace
}  // namespace quilmora
