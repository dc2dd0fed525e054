#pragma once

#include <string_view>

namespace quilmora {

// What the window does with a navigation the page starts.
enum class NavigationVerdict {
    stay,          // the application's own page
    let_download,  // an in-page file (blob:, data:); it may become a download, never a page
    open_outside,  // an address for the browser, mail or phone program, through the link opener
    refuse,        // anything else: another app:// host, about:, javascript:, file:, …
};

// Main-frame navigations only ever stay on app://main/; new windows are never opened.
NavigationVerdict navigation_verdict(std::string_view uri, bool new_window);

// Whether a response may be shown as the window's page: only the application's own.
bool may_show_as_page(std::string_view uri);

}  // namespace quilmora
