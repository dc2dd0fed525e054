#include "updater/semantic_version.h"

#include <gtest/gtest.h>

namespace quilmora::updater {
namespace {

TEST(SemanticVersion, OrdersByPrecedence) {
    // Each row: a < b.
    const struct {
        const char* a;
        const char* b;
    } rows[] = {
        {"0.2.2", "0.2.3"},
        {"0.2.2", "0.3.0"},
        {"0.9.9", "1.0.0"},
        {"0.2.9", "0.2.10"},  // numbers, not text
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},  // numeric identifiers sort first
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-rc.1", "1.0.0"},
        {"0.2.2", "v0.2.3"},
        {"18446744073709551614.0.0", "18446744073709551615.0.0"},
    };
    for (const auto& row : rows) {
        const auto a = parse_semantic_version(row.a);
        const auto b = parse_semantic_version(row.b);
        if (!a || !b) {
            ADD_FAILURE() << "not a version: " << row.a << " / " << row.b;
            continue;
        }
        EXPECT_TRUE(compare(*a, *b) < 0) << row.a << " < " << row.b;
        EXPECT_TRUE(compare(*b, *a) > 0) << row.b << " > " << row.a;
    }
}

TEST(SemanticVersion, BuildMetadataAndPrefixDoNotChangePrecedence) {
    for (const char* same : {"0.2.2", "v0.2.2", "0.2.2+build.7", "0.2.2+20250307"}) {
        const auto version = parse_semantic_version(same);
        if (!version) {
            ADD_FAILURE() << "not a version: " << same;
            continue;
        }
        EXPECT_TRUE(compare(*version, *parse_semantic_version("0.2.2")) == 0) << same;
    }
}

TEST(SemanticVersion, RejectsWhatIsNotAVersion) {
    for (const char* text : {"", "0.2", "0.2.2.1", "1.02.0", "01.2.0", "1.0.0-01", "1.0.0-",
                             "1.0.0+", "1.0.0-a..b", "1.0.0-ä", " 1.0.0", "1.0.0 ", "vv1.0.0",
                             "V1.0.0", "1.0.x", "-1.0.0", "1.0.0-+x", "99999999999999999999.0.0"}) {
        EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace quilmora::updater
