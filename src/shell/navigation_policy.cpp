#include "shell/navigation_policy.h"

#include <string>

#include "desktop/url_policy.h"

namespace quilmora {

namespace {

constexpr std::string_view kApplicationPage = "app://main/";

}  // namespace

bool may_show_as_page(std::string_view uri) {
    return uri.starts_with(kApplicationPage);
}

NavigationVerdict navigation_verdict(std::string_view uri, bool new_window) {
    if (is_openable_url(uri)) return NavigationVerdict::open_outside;
    if (new_window) return NavigationVerdict::refuse;
    if (may_show_as_page(uri)) return NavigationVerdict::stay;
    const std::string scheme = url_scheme(uri);
    if (scheme == "blob" || scheme == "data") return NavigationVerdict::let_download;
    return NavigationVerdict::refuse;
}

}  // namespace quilmora
