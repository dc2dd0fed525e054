#include "server/secure_random.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quilmora
