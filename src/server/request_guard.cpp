/*
 * Judges the text of a request's headers without keeping any state: whether the Host names this
 * server, whether the Origin matches that Host, and what one cookie holds. The origin check only
 * compares its two arguments, so it proves something only for a host that is_served_host has
 * accepted.
 */
#include "server/request_guard.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <charconv>

namespace quilmora {

namespace {

bool equal_ignoring_case(std::string_view left, std::string_view right) {
    return std::equal(
        left.begin(), left.end(), right.begin(), right.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool is_address_literal(std::string_view name) {
    // IPv6 counts only in brackets: "[::1]" is unwrapped and parsed here, while a bare "::1" falls
    // through to the IPv4 parser and fails.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
        boost::system::error_code error;
        return boost::asio::ip::make_address_v6(std::string(name), error), !error;
    }
    boost::system::error_code error;
    boost::asio::ip::make_address_v4(std::string(name), error);
    return !error;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

bool is_served_host(std::string_view host, std::uint16_t port) {
    auto name = host;
    unsigned named_port = 80;  // a browser leaves out the port it would use anyway
    const auto colon = host.rfind(':');
    // A colon starts a port only if no bracket closes after it: "[::1]:8740" splits at its last
    // colon, while in "[::1]" that colon belongs to the address and the port stays 80.
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        name = host.substr(0, colon);
        const auto text = host.substr(colon + 1);
        const auto [end, problem] =
            std::from_chars(text.data(), text.data() + text.size(), named_port);
        // The whole rest must be a number, so "localhost:" and "localhost:87x" are both refused.
        if (problem != std::errc() || end != text.data() + text.size()) return false;
    }
    if (named_port != port) return false;
    return equal_ignoring_case(name, "localhost") || is_address_literal(name);
}

bool is_own_origin(std::string_view origin, std::string_view host) {
    constexpr std::string_view scheme = "http://";
    // The equal length leaves no room for a path or a longer name: for the host "localhost:8740",
    // 14 characters, an origin must have exactly 21.
    return origin.size() == scheme.size() + host.size() && origin.starts_with(scheme) &&
           equal_ignoring_case(origin.substr(scheme.size()), host);
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const auto end = std::min(header.find(';'), header.size());
        const auto pair = trim(header.substr(0, end));
        const auto equals = pair.find('=');
        // The name must match exactly, case included, and the first match wins; only the first '='
        // splits, so a value may contain more of them.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return std::string(pair.substr(equals + 1));
        }
        header.remove_prefix(std::min(end + 1, header.size()));
    }
    return std::nullopt;
}

}  // namespace quilmora
