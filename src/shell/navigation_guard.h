#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quilmora {

// Keeps the window on the application's page: navigations elsewhere and new windows are refused,
// addresses for the browser go to `open_outside`, and an in-page file that would replace the
// page is saved as a download instead.
void guard_navigation(WebKitWebView* view, std::function<void(const std::string&)> open_outside);

}  // namespace quilmora
