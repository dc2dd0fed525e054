#include <gtest/gtest.h>

#include "desktop/running_program.h"

namespace quilmora {
namespace {

TEST(ProcessRestart, StartsWhatIsNowAtTheProgramsPath) {
    const struct {
        const char* link;
        const char* program;
    } cases[] = {
        {"/opt/quilmora/quilmora", "/opt/quilmora/quilmora"},
        {"/opt/quilmora/quilmora (deleted)", "/opt/quilmora/quilmora"},
        {"/home/pilot/my (deleted) apps/quilmora", "/home/pilot/my (deleted) apps/quilmora"},
    };
    for (const auto& c : cases) EXPECT_EQ(program_from_exe_link(c.link), c.program) << c.link;
}

}  // namespace
}  // namespace quilmora
