#include "updater/setup_program.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_folder.h"

namespace quilmora::updater {
namespace {

namespace fs = std::filesystem;

struct Started {
    fs::path program;
    std::string arguments;
};

TEST(SetupProgram, KeepsTheVerifiedInstallerAndRunsTheLatestAsAnUpdate) {
    const testing::TempFolder folder;
    std::vector<Started> started;
    SetupProgram setup(folder.path() / "updates", "Quilmora",
                       [&](const fs::path& program, const std::string& arguments) {
                           started.push_back({program, arguments});
                           return succeeded();
                       });
    EXPECT_EQ(setup.run().error(), "no update was installed");
    ASSERT_TRUE(setup.ready().ok());

    ASSERT_TRUE(setup.install(std::string("MZ\0first", 8), "0.3.0").ok());
    ASSERT_TRUE(setup.install("MZ second", "0.3.1").ok());
    const auto kept = folder.path() / "updates" / "Quilmora-0.3.1-setup.exe";
    EXPECT_EQ(setup.kept(), kept);
    EXPECT_EQ(testing::read_file(folder.path() / "updates" / "Quilmora-0.3.0-setup.exe"),
              std::string("MZ\0first", 8));
    EXPECT_EQ(testing::read_file(kept), "MZ second");

    EXPECT_TRUE(setup.run().ok());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, kept);
    EXPECT_EQ(started[0].arguments, "/S /UPDATE");
}

TEST(SetupProgram, RefusesBeforeTheDownloadWhereNoFolderCanBeMade) {
    const testing::TempFolder folder;
    const auto file = folder.write("updates", "a file where the folder goes");
    SetupProgram setup(file, "Quilmora",
                       [](const fs::path&, const std::string&) { return succeeded(); });
    EXPECT_FALSE(setup.ready().ok());
    EXPECT_FALSE(setup.install("MZ", "0.3.0").ok());
    EXPECT_EQ(setup.kept(), std::nullopt);
}

}  // namespace
}  // namespace quilmora::updater
