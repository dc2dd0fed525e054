#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilmora::http {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;
};

// An address as the platform's HTTP client reads it (libcurl's parser, or WinHTTP's), so that the
// transport policy and the connection agree on which host an address names.
std::optional<UrlParts> parse_url(std::string_view text);

}  // namespace quilmora::http
