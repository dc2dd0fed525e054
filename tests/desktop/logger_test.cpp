#include "desktop/logger.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace quilmora {
namespace {

TEST(Loggable, EscapesControlCharactersAndCutsLongText) {
    const struct {
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text, accents é", "plain text, accents é"},
        {"one\n2026-12-15 [info] forged", "one\\n2026-12-15 [info] forged"},
        {std::string("a\r\tb\x1b[31m\x7f", 10), "a\\r\\tb\\x1b[31m\\x7f"},
    };
    for (const auto& c : cases) EXPECT_EQ(loggable(c.text), c.logged);
    const std::string long_text(kLogMessageMaxBytes + 5, 'x');
    std::string cut(kLogMessageMaxBytes, 'x');
    cut.append(" … (5 bytes more)");
    EXPECT_EQ(loggable(long_text), cut);
}

// A 10 MB page message once made a 10 MB log file, and a newline in it forged an entry.
TEST(PageLogEntries, StayOneLineAndKeepTheFileWithinItsLimit) {
    testing::TempFolder folder;
    auto logger = make_app_logger(folder.path(), "Test");
    log_page_entry(*logger, LogLevel::error, std::string(10'000'000, 'm'), "page.ts:1");
    log_page_entry(*logger, LogLevel::info, "first\nsecond", "");
    logger->flush();

    const auto file = folder.path() / "Test.log";
    EXPECT_LE(std::filesystem::file_size(file), kLogFileMaxBytes);
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace quilmora
