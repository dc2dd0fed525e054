// scripts/release with a minisign key made for the test, its output served on loopback to the
// real updater: what maintainers publish must be what clients install, and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "loopback_http_server.h"
#include "minisign_signer.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "updater/curl_http_client.h"
#include "updater/updater.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::TempFolder;

constexpr const char* kManifestPath = "/api/update/quilmora/stable/linux/x86_64/0.2.2";
constexpr const char* kPackagePath = "/packages/quilmora-0.3.0-linux-x86_64";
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

    std::unique_ptr<updater::Updater> make_updater(const std::string& public_key_file) const {
        updater::UpdaterConfig config;
        config.origin = server.origin();
        config.public_key = testing::base64(testing::read_file(at(public_key_file)));
        config.current_version = "0.2.2";
        config.target = "linux";
        config.arch = "x86_64";
        return std::make_unique<updater::Updater>(
            config, std::make_shared<updater::CurlHttpClient>("quilmora-tests"),
            updater::executable_replacer(installed));
    }

    TempFolder folder;
    TempFolder clients;
    std::filesystem::path installed = clients.write("quilmora", kOldBinary);
    std::filesystem::path executable;
    testing::LoopbackHttpServer server;
};

TEST_F(ReleaseScript, ItsReleaseIsInstalledByTheUpdater) {
    ASSERT_EQ(run(arguments()), 0);
    const auto manifest_text = testing::read_file(at("release/manifest.json"));
    const auto package = testing::read_file(at("release/quilmora-0.3.0-linux-x86_64"));
    EXPECT_EQ(package, testing::read_file(executable));
    const auto signature =
        testing::base64(testing::read_file(at("release/quilmora-0.3.0-linux-x86_64.minisig")));
    EXPECT_EQ(json::parse(manifest_text),
              (json{{"version", "0.3.0"},
                    {"notes", kNotes},
                    {"pub_date", "2025-03-07T08:05:00Z"},
                    {"platforms",
                     {{"linux-x86_64",
                       {{"url", server.origin() + kPackagePath}, {"signature", signature}}}}}}));

    server.serve(kManifestPath, {200, manifest_text});
    server.serve(kPackagePath, {200, package});
    const auto updater = make_updater("key.pub");
    const auto checked = updater->check({});
    ASSERT_TRUE(checked.ok()) << checked.error();
    ASSERT_TRUE(checked.value().has_value());
    EXPECT_EQ(checked.value()->version, "0.3.0");
    EXPECT_EQ(checked.value()->notes, kNotes);
    NoProgress progress;
    const auto done = updater->install(progress);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(testing::read_file(installed), package);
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
