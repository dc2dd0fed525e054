#pragma once

#include <webkit2/webkit2.h>

namespace quilmora {

// Keeps the window on the application: navigations to other origins and requests for new
// windows are refused. Links meant for the browser go through the link interception instead.
void guard_navigation(WebKitWebView* view);

}  // namespace quilmora
