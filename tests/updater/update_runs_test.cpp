// The update commands around an installation: retries, one at a time, their threads, the manual
// download, closing, the headers a check sends, and a build that never asks.
#include <gtest/gtest.h>

#include "update_flow_fixture.h"

namespace quilmora::update_test {
namespace {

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
}  // namespace quilmora::update_test
