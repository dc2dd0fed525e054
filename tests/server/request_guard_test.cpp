/*
 * Checks the string tests that tell whether a request's Host and Origin belong to this server, and
 * the lookup of one cookie among several.
 */
#include "server/request_guard.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

TEST(RequestGuard, AdmitsOnlyAddressLiteralsAndLocalhostOnTheServedPort) {
    const struct {
        const char* host;
        bool served;
    } cases[] = {
        {"127.0.0.1:8740", true},
        {"192.168.1.20:8740", true},
        {"LOCALHOST:8740", true},
        {"[::1]:8740", true},
        {"127.0.0.1:8741", false},
        {"127.0.0.1", false},
        {"attacker.example:8740", false},
        {"localhost.attacker.example:8740", false},
        {"", false},
        {"127.0.0.1:87400", false},
        {"127.0.0.1:x", false},
        {"[::1]", false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(is_served_host(row.host, 8740), row.served) << row.host;
    }
    // Port 80 is the default that http addresses leave out, so a bare host passes here while it
    // fails for 8740 above.
    EXPECT_TRUE(is_served_host("10.0.0.2", 80));
}

// Scheme, address and port must all agree with the host. Browsers send "null" for an opaque
// origin, which is refused like an empty one.
TEST(RequestGuard, OriginMustBeThePageThisServerServed) {
    EXPECT_TRUE(is_own_origin("http://192.168.1.20:8740", "192.168.1.20:8740"));
    EXPECT_FALSE(is_own_origin("http://192.168.1.20:8741", "192.168.1.20:8740"));
    EXPECT_FALSE(is_own_origin("https://192.168.1.20:8740", "192.168.1.20:8740"));
    EXPECT_FALSE(is_own_origin("null", "192.168.1.20:8740"));
    EXPECT_FALSE(is_own_origin("", "192.168.1.20:8740"));
}

TEST(RequestGuard, ReadsOneCookieOutOfMany) {
    EXPECT_EQ(cookie_value("a=1; quilmora_device=abc; b=2", "quilmora_device"), "abc");
    // A longer name that merely begins with the wanted one is no match.
    EXPECT_EQ(cookie_value("quilmora_device_old=x", "quilmora_device"), std::nullopt);
    EXPECT_EQ(cookie_value("", "quilmora_device"), std::nullopt);
}

}  // namespace
}  // namespace quilmora
