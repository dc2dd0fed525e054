#include "sim/sim_address.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

TEST(SimAddress, ReadsHostAndPortOrSaysWhy) {
    const struct {
        const char* text;
        std::optional<std::uint16_t> default_port;
        const char* host;  // nullptr when refused
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1:49000", std::nullopt, "127.0.0.1", 49000},
        {"sim-pc.local:500", std::nullopt, "sim-pc.local", 500},
        {"192.168.1.20", 49000, "192.168.1.20", 49000},
        {"[::1]:500", std::nullopt, "::1", 500},
        {"[fe80::1]", 49000, "fe80::1", 49000},
        {"::1", 49000, "::1", 49000},
        {"192.168.1.20", std::nullopt, nullptr, 0},  // MSFS has no default port
        {"host:0", std::nullopt, nullptr, 0},
        {"host:65536", std::nullopt, nullptr, 0},
        {"host:12a", std::nullopt, nullptr, 0},
        {"host:", std::nullopt, nullptr, 0},
        {":500", std::nullopt, nullptr, 0},
        {"", 49000, nullptr, 0},
        {"bad host:500", std::nullopt, nullptr, 0},
        {"a..b:500", std::nullopt, nullptr, 0},
        {"host;rm:500", std::nullopt, nullptr, 0},
        {"[::1:500", std::nullopt, nullptr, 0},
        {"[::1]x500", std::nullopt, nullptr, 0},
        {"[sim-pc]:500", std::nullopt, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_sim_address(c.text, c.default_port);
        if (!c.host) {
            EXPECT_TRUE(std::holds_alternative<std::string>(parsed));
            continue;
        }
        const auto* address = std::get_if<SimAddress>(&parsed);
        EXPECT_EQ(address ? std::optional(*address) : std::nullopt,
                  std::optional(SimAddress{c.host, c.port}));
    }
    EXPECT_EQ((SimAddress{"::1", 500}).text(), "[::1]:500");
    EXPECT_EQ((SimAddress{"sim-pc", 49000}).text(), "sim-pc:49000");
}

}  // namespace
}  // namespace quilmora
