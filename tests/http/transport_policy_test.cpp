#include "http/transport_policy.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quilmora::http {
namespace {

// Wine's WinHttpCrackUrl misreads an IPv6 literal (host "[", port 0), so there the address is
// refused; Windows' own reads it. Refusing is the safe side.
bool reads_ipv6_literals() {
#ifdef _WIN32
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
#else
    return true;
#endif
}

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
    for (const auto& row : rows) {
        if (std::string_view(row.url).find('[') != std::string_view::npos &&
            !reads_ipv6_literals()) {
            continue;
        }
        EXPECT_EQ(transport_allowed(row.url), row.allowed) << row.url;
    }
}

}  // namespace
}  // namespace quilmora::http
