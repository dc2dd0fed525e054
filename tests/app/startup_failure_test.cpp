#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quilmora {
namespace {

TEST(Startup, WithoutADisplayTheProgramSaysRunningFailedAndExitsNonZero) {
    char home[] = "/tmp/quilmora-startup-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME=") + home + " " +
        std::getenv("QUILMORA_BINARY") + " 2>&1";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, output)) text += buffer;
    const int status = pclose(output);
    std::filesystem::remove_all(home);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_NE(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("running the application failed: cannot open the display"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace quilmora
