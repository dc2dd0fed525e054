#pragma once

#include <string_view>

namespace quilmora {

// What the window does with a navigation the page starts.
enum class NavigationVerdict {
    stay,          // the page the window loaded, perhaps at another of its anchors
    let_download,  // an in-page file (blob:, data:); it may become a download, never a page
    open_outside,  // an address for the browser, mail or phone program, through the link opener
    refuse,        // anything else: another app://main/ path, another host, about:, file:, …
};

// Main-frame navigations only ever stay on the entry page; new windows are never opened.
NavigationVerdict navigation_verdict(std::string_view uri, bool new_window);

// Whether a response may be shown as the window's page: only the entry page. Another path on
// app://main/ would replace the page with one of its files, or a 404, until a restart.
bool may_show_as_page(std::string_view uri);

}  // namespace quilmora
