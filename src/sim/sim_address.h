#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quilmora {

// Where a simulator listens, as the pilot wrote it ("192.168.1.20:500", "sim-pc:49000",
// "[fe80::1]:500"). `host` is a name or an IPv4/IPv6 literal without brackets.
struct SimAddress {
    std::string host;
    std::uint16_t port = 0;

    std::string text() const;  // host:port, an IPv6 literal in brackets
    bool operator==(const SimAddress&) const = default;
};

// Reads "HOST:PORT"; without a port, `default_port` is taken when there is one. Answers why
// the text is no address otherwise.
std::variant<SimAddress, std::string> parse_sim_address(
    std::string_view text, std::optional<std::uint16_t> default_port = std::nullopt);

}  // namespace quilmora
