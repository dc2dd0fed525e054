#include "sim/sim_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quilmora {

namespace {

using Parsed = std::variant<SimAddress, std::string>;

bool is_ipv6_literal(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
}

// A host name (letters, digits, '-' and '.' between labels) or an IPv4 literal.
bool is_host_name(std::string_view host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.') {
        return false;
    }
    if (host.find("..") != std::string_view::npos) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    });
}

std::optional<std::uint16_t> port_number(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

Parsed with_port(std::string host, std::optional<std::string_view> port_text,
                 std::optional<std::uint16_t> default_port) {
    if (!port_text) {
        if (!default_port) return std::string("the address needs a port: HOST:PORT");
        return SimAddress{std::move(host), *default_port};
    }
    const auto port = port_number(*port_text);
    if (!port) return "\"" + std::string(*port_text) + "\" is not a port from 1 to 65535";
    return SimAddress{std::move(host), *port};
}

}  // namespace

std::string SimAddress::text() const {
    const bool bracketed = host.find(':') != std::string::npos;
    return (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

Parsed parse_sim_address(std::string_view text, std::optional<std::uint16_t> default_port) {
    if (text.empty()) return std::string("the address is empty");
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::string("a '[' without its ']'");
        const std::string_view host = text.substr(1, close - 1);
        if (!is_ipv6_literal(host)) return "\"" + std::string(host) + "\" is not an IPv6 address";
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::string("expected ':' after ']'");
        return with_port(std::string(host),
                         rest.empty() ? std::nullopt : std::optional(rest.substr(1)), default_port);
    }
    // Two colons or more: a bare IPv6 literal, which cannot carry a port.
    if (std::count(text.begin(), text.end(), ':') > 1) {
        if (!is_ipv6_literal(text)) return "\"" + std::string(text) + "\" is not an address";
        return with_port(std::string(text), std::nullopt, default_port);
    }
    const auto colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (!is_host_name(host)) return "\"" + std::string(host) + "\" is not a host name or address";
    return with_port(
        std::string(host),
        colon == std::string_view::npos ? std::nullopt : std::optional(text.substr(colon + 1)),
        default_port);
}

}  // namespace quilmora
