/*
 * Splits an address with libcurl's URL parser: the text goes into a CURLU handle, and scheme and
 * host are copied out as strings, nullopt standing for any failed step.
 */
#include <curl/curl.h>

#include <memory>

#include "http/url_parts.h"

namespace quilmora::http {
namespace {

std::optional<std::string> url_part(CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view text) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url) return std::nullopt;
    const std::string address(text);
    // c_str() is read up to the first NUL, so libcurl would otherwise judge a shorter address than
    // the caller passed.
    if (address.find('\0') != std::string::npos) return std::nullopt;
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    return UrlParts{std::move(*scheme), std::move(*host)};
}

}  // namespace quilmora::http
