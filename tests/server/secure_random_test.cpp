/*
 * Checks digests against fixed SHA-256 values, and the random generators by sampling them, so the
 * sampled checks rest on overwhelming odds instead of on a fixed output.
 */
#include "server/secure_random.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quilmora {
namespace {

TEST(SecureRandom, DigestsAreSha256AndRandomTextsDoNotRepeat) {
    EXPECT_EQ(secret_digest("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(secret_digest(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(random_text(16));
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(same_digest(secret_digest("a"), secret_digest("a")));
    EXPECT_FALSE(same_digest(secret_digest("a"), secret_digest("b")));
}

TEST(SecureRandom, DigitsAreDecimalAndEveryDigitComesUp) {
    std::map<char, int> counts;
    for (int i = 0; i < 200; ++i) {
        const auto digits = random_digits(6);
        ASSERT_EQ(digits.size(), 6u);
        for (const char digit : digits) ++counts[digit];
    }
    // In 1,200 even draws a given digit stays away with odds of 0.9^1200, so ten keys are as good
    // as certain. Only ten characters lie from '0' to '9', so this count and the two ends of the
    // sorted map together prove that nothing but digits came up.
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts.begin()->first, '0');
    EXPECT_EQ(counts.rbegin()->first, '9');
    // 1,200 digits: each about 120 times; far outside that would be a skewed draw.
    for (const auto& [digit, count] : counts) EXPECT_GT(count, 60) << digit;
}

}  // namespace
}  // namespace quilmora
