// The update commands end to end: the platform's HTTP client against a server on loopback,
// packages signed with a key made for the test, and the platform's way of installing them: over
// a temporary copy standing in for the binary on Linux, as an installer kept to run on Windows.
#include <gtest/gtest.h>

#include "update_flow_fixture.h"

namespace quilmora::update_test {
namespace {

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

}  // namespace
}  // namespace quilmora::update_test
