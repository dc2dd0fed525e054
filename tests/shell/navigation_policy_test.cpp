/*
 * Compares the verdict on each URI, asked for in the same window or in a new one, with a table of
 * expected outcomes. A second, narrower question follows: whether a URI may be displayed as a page
 * at all.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

// Pages once took the window to about:blank, a blob:, another app:// host or another file of
// its own.
TEST(NavigationPolicy, OnlyTheApplicationsPageStaysInTheWindow) {
    using enum NavigationVerdict;
    // Only a fragment may follow the page's exact address: `#top` stays, while `?x=1`,
    // `index.htmlx` and `./index.html` are refused. A new window turns both the page and a blob
    // download into a refusal, but a web address goes outside either way.
    const struct {
        const char* uri;
        bool new_window;
        NavigationVerdict verdict;
    } cases[] = {
        {"app://main/index.html", false, stay},
        {"app://main/index.html#top", false, stay},
        {"app://main/", false, refuse},
        {"app://main/etc/passwd", false, refuse},
        {"app://main/assets/index.js", false, refuse},
        {"app://main/index.html?x=1", false, refuse},
        {"app://main/index.htmlx", false, refuse},
        {"app://main/./index.html", false, refuse},
        {"app://main/index.html", true, refuse},
        {"app://elsewhere/index.html", false, refuse},
        {"app://mainx/", false, refuse},
        {"about:blank", false, refuse},
        {"javascript:alert(1)", false, refuse},
        {"file:///etc/passwd", false, refuse},
        {"blob:app://main/1d2c-…", false, let_download},
        {"data:application/json,{}", false, let_download},
        {"blob:app://main/1d2c-…", true, refuse},
        {"https://example.org/", false, open_outside},
        {"https://example.org/", true, open_outside},
        {"mailto:pilot@example.org", false, open_outside},
        {"https://a.org/ --x", false, refuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navigation_verdict(c.uri, c.new_window), c.verdict)
            << c.uri << (c.new_window ? " (new window)" : "");
    }
    EXPECT_TRUE(may_show_as_page("app://main/index.html"));
    EXPECT_FALSE(may_show_as_page("app://main/etc/passwd"));
    // The same kind of URI gets `let_download` above, so permission to download does not imply
    // permission to show.
    EXPECT_FALSE(may_show_as_page("blob:app://main/1d2c"));
    EXPECT_FALSE(may_show_as_page("about:blank"));
}

}  // namespace
}  // namespace quilmora
