#include "updater/installer.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quilmora::updater {
namespace {

namespace fs = std::filesystem;

TEST(Installer, ReplacesTheBinaryKeepingItsPermissionsAndLeavingNothingBehind) {
    const testing::TempFolder folder;
    const auto binary = folder.write("quilmora", "old binary", fs::perms(0750));
    ASSERT_TRUE(can_replace(binary).ok());

    const auto installed = install_executable(binary, std::string("new\0binary", 10));
    ASSERT_TRUE(installed.ok()) << installed.error();

    EXPECT_EQ(testing::read_file(binary), std::string("new\0binary", 10));
    EXPECT_EQ(fs::status(binary).permissions(), fs::perms(0750));
    EXPECT_EQ(folder.names(), (std::set<std::string>{"quilmora"}));
}

TEST(Installer, AddsTheOwnersExecuteBit) {
    const testing::TempFolder folder;
    const auto binary = folder.write("quilmora", "old", fs::perms(0644));
    ASSERT_TRUE(install_executable(binary, "new").ok());
    EXPECT_EQ(fs::status(binary).permissions(), fs::perms(0744));
}

TEST(Installer, RefusesWhatItCannotReplace) {
    const testing::TempFolder folder;
    folder.write("plain-file", "not a folder");
    fs::create_directory(folder.path() / "a-folder");
    const struct {
        const char* name;
        fs::path target;
    } rows[] = {
        {"missing binary", folder.path() / "absent"},
        {"a folder, not a binary", folder.path() / "a-folder"},
        {"beside a file, not in a folder", folder.path() / "plain-file" / "quilmora"},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(can_replace(row.target).ok()) << row.name;
        const auto installed = install_executable(row.target, "new");
        EXPECT_FALSE(installed.ok()) << row.name;
        EXPECT_FALSE(installed.error().empty()) << row.name;
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"a-folder", "plain-file"}));
    EXPECT_EQ(testing::read_file(folder.path() / "plain-file"), "not a folder");
}

}  // namespace
}  // namespace quilmora::updater
