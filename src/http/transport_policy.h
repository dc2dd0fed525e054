#pragma once

#include <string_view>

namespace quilmora::http {

// Update traffic goes over HTTPS only. Plain HTTP is let through to this computer alone
// (127.0.0.1, ::1, localhost), where tests serve releases.
bool transport_allowed(std::string_view url);

// Whether the address names this computer; such requests never go through a proxy.
bool is_loopback_address(std::string_view url);

}  // namespace quilmora::http
