#include "updater/transport_policy.h"

#include <gtest/gtest.h>

namespace quilmora::updater {
namespace {

TEST(TransportPolicy, HttpsEverywhereAndPlainHttpOnlyToThisComputer) {
    const struct {
        const char* url;
        bool allowed;
    } rows[] = {
        {"https://updates.example.com/api/update", true},
        {"https://127.0.0.1/package", true},
        {"http://127.0.0.1:8080/package", true},
        {"http://localhost/package", true},
        {"http://[::1]:9000/package", true},
        {"http://updates.example.com/package", false},
        {"http://127.0.0.1.example.com/package", false},
        {"http://127.0.0.2/package", false},
        {"ftp://127.0.0.1/package", false},
        {"file:///usr/bin/quilmora", false},
        {"//updates.example.com/package", false},
        {"updates.example.com/package", false},
        {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(transport_allowed(row.url), row.allowed) << row.url;
}

}  // namespace
}  // namespace quilmora::updater
