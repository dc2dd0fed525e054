#include "desktop/download_name.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quilmora {
namespace {

namespace fs = std::filesystem;

TEST(DownloadName, KeepsOnlyASafeLastElement) {
    const struct {
        const char* suggested;
        const char* safe;
    } cases[] = {
        {"c172.json", "c172.json"},
        {"quilmora-avions.zip", "quilmora-avions.zip"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\pilot\\a320.json", "a320.json"},
        {"folder/", "download"},
        {"", "download"},
        {"..", "download"},
        {".bashrc", "bashrc"},
        {"  spaced.json  ", "spaced.json"},
        {"tab\there.json", "tabhere.json"},
        {"trailing.", "trailing"},
        {"Cessna 172 «Skyhawk».json", "Cessna 172 «Skyhawk».json"},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(DownloadName, ReservesTheFirstFreeNameAndNeverOverwrites) {
    char name[] = "/tmp/quilmora-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path folder = fs::path(name) / "Downloads";
    const char* expected[] = {"c172.json", "c172-1.json", "c172-2.json"};
    for (const char* file : expected) {
        const auto path = reserve_download_path(folder, "c172.json");
        ASSERT_TRUE(path);
        EXPECT_EQ(path->filename(), file);
        EXPECT_TRUE(fs::exists(*path));
    }
    EXPECT_EQ(reserve_download_path(folder, "")->filename(), "download");
    EXPECT_EQ(reserve_download_path(folder, "README")->filename(), "README");
    EXPECT_EQ(reserve_download_path(folder, "README")->filename(), "README-1");
    fs::remove_all(name);
}

}  // namespace
}  // namespace quilmora
