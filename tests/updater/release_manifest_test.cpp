#include "updater/release_manifest.h"

#include <gtest/gtest.h>

#include "updater/manifest_address.h"

namespace quilmora::updater {
namespace {

constexpr std::string_view kKey = "linux-x86_64";

TEST(ManifestAddress, FillsThePlaceholdersOfThisBuild) {
    EXPECT_EQ(manifest_address("https://updates.example.com", "linux", "x86_64", "0.2.2"),
              "https://updates.example.com/api/update/quilmora/stable/linux/x86_64/0.2.2");
    EXPECT_EQ(manifest_address("http://127.0.0.1:8080/", "linux", "aarch64", "1.0.0-rc.1"),
              "http://127.0.0.1:8080/api/update/quilmora/stable/linux/aarch64/1.0.0-rc.1");
    EXPECT_EQ(manual_download_address("https://updates.example.com", "linux", "x86_64"),
              "https://updates.example.com/api/update/quilmora/latest/linux-x86_64");
#ifdef _WIN32
    EXPECT_EQ(platform_key(kTarget, kArch), "windows-x86_64");
#else
    EXPECT_EQ(platform_key(kTarget, kArch), "linux-x86_64");
#endif
}

TEST(ReleaseManifest, ReadsThePackageOfThisPlatformAndKeepsEveryMember) {
    const auto parsed = parse_release_manifest(R"({
        "version": "0.3.0", "notes": "Night theme fixes", "pub_date": "2025-03-07T09:05:00Z",
        "mandatory": true, "extra": {"kept": [1, 2]},
        "url": "https://top-level.example/ignored", "signature": "ignored",
        "platforms": {
            "windows-x86_64": {"url": "https://example.com/quilmora.msi", "signature": "W"},
            "linux-x86_64": {"url": "https://example.com/quilmora", "signature": "L"}
        }})",
                                               kKey);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& manifest = parsed.value();
    EXPECT_EQ(manifest.version, "0.3.0");
    EXPECT_EQ(manifest.notes, "Night theme fixes");
    EXPECT_EQ(manifest.pub_date, "2025-03-07T09:05:00Z");
    EXPECT_EQ(manifest.url, "https://example.com/quilmora");
    EXPECT_EQ(manifest.signature, "L");
    EXPECT_EQ(manifest.raw["mandatory"], true);
    EXPECT_EQ(manifest.raw["extra"]["kept"][1], 2);
    EXPECT_EQ(manifest.raw.begin().key(), "version");  // members stay in the server's order
}

TEST(ReleaseManifest, TopLevelPackageWithoutPlatformsAndOptionalMembersAbsent) {
    const auto parsed = parse_release_manifest(
        R"({"version": "0.3.0", "notes": null, "url": "https://example.com/q", "signature": "S"})",
        kKey);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().url, "https://example.com/q");
    EXPECT_EQ(parsed.value().signature, "S");
    EXPECT_FALSE(parsed.value().notes);
    EXPECT_FALSE(parsed.value().pub_date);
}

TEST(ReleaseManifest, RefusesWhatCannotBeRead) {
    const struct {
        const char* name;
        const char* body;
    } rows[] = {
        {"not JSON", R"({"version": "0.3.0", )"},
        {"empty", ""},
        {"an array", R"([{"version": "0.3.0"}])"},
        {"no version", R"({"url": "https://e/q", "signature": "S"})"},
        {"version a number", R"({"version": 3, "url": "https://e/q", "signature": "S"})"},
        {"notes a number",
         R"({"version": "0.3.0", "notes": 1, "url": "https://e/q", "signature": "S"})"},
        {"pub_date an object",
         R"({"version": "0.3.0", "pub_date": {}, "url": "https://e/q", "signature": "S"})"},
        {"no package", R"({"version": "0.3.0"})"},
        {"no signature", R"({"version": "0.3.0", "url": "https://e/q"})"},
        {"empty signature", R"({"version": "0.3.0", "url": "https://e/q", "signature": ""})"},
        {"platform missing, top-level package present",
         R"({"version": "0.3.0", "url": "https://e/q", "signature": "S",
             "platforms": {"windows-x86_64": {"url": "https://e/w", "signature": "W"}}})"},
        {"platforms not an object", R"({"version": "0.3.0", "platforms": []})"},
        {"platform entry not an object",
         R"({"version": "0.3.0", "platforms": {"linux-x86_64": "https://e/q"}})"},
        {"platform url a number",
         R"({"version": "0.3.0", "platforms": {"linux-x86_64": {"url": 1, "signature": "S"}}})"},
    };
    for (const auto& row : rows) {
        const auto parsed = parse_release_manifest(row.body, kKey);
        EXPECT_FALSE(parsed.ok()) << row.name;
        EXPECT_FALSE(parsed.error().empty()) << row.name;
    }
}

}  // namespace
}  // namespace quilmora::updater
