#include "updater/transport_policy.h"

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace quilmora::updater {
namespace {

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<std::string> url_part(CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

// Parsed by the same code that will make the request, so the check and the connection agree
// on which host an address names.
std::optional<UrlParts> parse(std::string_view text) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url) return std::nullopt;
    const std::string address(text);
    if (address.find('\0') != std::string::npos) return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    return UrlParts{std::move(*scheme), std::move(*host)};
}

bool is_loopback_host(const std::string& host) {
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

}  // namespace

bool transport_allowed(std::string_view url) {
    const auto parts = parse(url);
    if (!parts) return false;
    if (parts->scheme == "https") return true;
    return parts->scheme == "http" && is_loopback_host(parts->host);
}

bool is_loopback_address(std::string_view url) {
    const auto parts = parse(url);
    return parts && is_loopback_host(parts->host);
}

}  // namespace quilmora::updater
