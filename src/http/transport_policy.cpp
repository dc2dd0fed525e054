/*
 * Both checks parse the address with parse_url and compare the host exactly, so an address that
 * does not parse is neither allowed nor loopback.
 */
#include "http/transport_policy.h"

#include "http/url_parts.h"

namespace quilmora::http {
namespace {

bool is_loopback_host(const std::string& host) {
    // An IPv6 host matches with or without its brackets.
    return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

}  // namespace

bool transport_allowed(std::string_view url) {
    const auto parts = parse_url(url);
    if (!parts) return false;
    if (parts->scheme == "https") return true;
    return parts->scheme == "http" && is_loopback_host(parts->host);
}

bool is_loopback_address(std::string_view url) {
    const auto parts = parse_url(url);
    return parts && is_loopback_host(parts->host);
}

}  // namespace quilmora::http
