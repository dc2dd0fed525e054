#include "desktop/url_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quilmora {

std::string url_scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    const std::string_view scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    if (!valid) return {};
    std::string lower(scheme);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool is_openable_url(std::string_view url) {
    static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    if (!plain) return false;
    const std::string scheme = url_scheme(url);
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) return false;
    // "http:" alone names no place to go.
    return url.size() > scheme.size() + 1;
}

}  // namespace quilmora
