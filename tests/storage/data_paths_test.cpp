#include "storage/data_paths.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

TEST(DataPaths, FollowTheXdgRuleWithTheHomeFallback) {
    const struct {
        const char* variable;
        const char* expected;
    } cases[] = {
        {"/data/pilot", "/data/pilot/com.pellumar.quilmora"},
        {nullptr, "/home/pilot/.local/share/com.pellumar.quilmora"},
        {"", "/home/pilot/.local/share/com.pellumar.quilmora"},
        // Relative values are invalid by the XDG rules and ignored.
        {"relative/data", "/home/pilot/.local/share/com.pellumar.quilmora"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xdg_folder(c.variable, "/home/pilot", ".local/share", "com.pellumar.quilmora"),
                  c.expected)
            << (c.variable ? c.variable : "(unset)");
    }
}

}  // namespace
}  // namespace quilmora
