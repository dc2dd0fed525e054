#include "shell/navigation_policy.h"

#include <string>

#include "desktop/url_policy.h"
#include "shell/entry_page.h"

namespace quilmora {

bool may_show_as_page(std::string_view uri) {
    const std::string_view page = kEntryPageUri;
    // The same document at an anchor; a query would be another request.
    return uri == page || (uri.starts_with(page) && uri[page.size()] == '#');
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
