#include "desktop/url_policy.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/link_schemes.h"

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

const std::vector<std::string>& openable_schemes() {
    static const auto schemes =
        nlohmann::json::parse(kLinkSchemesJson).at("openable").get<std::vector<std::string>>();
    return schemes;
}

std::string openable_schemes_text() {
    const auto& schemes = openable_schemes();
    std::string text;
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        if (i > 0) text += i + 1 == schemes.size() ? " and " : ", ";
        text += schemes[i];
    }
    return text;
}

bool is_openable_url(std::string_view url) {
    const auto& schemes = openable_schemes();
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    if (!plain) return false;
    const std::string scheme = url_scheme(url);
    if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) return false;
    // "http:" alone names no place to go.
    return url.size() > scheme.size() + 1;
}

}  // namespace quilmora
