#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// Whether a request's Host names this server: an address literal or "localhost", with the port
// served. A host name other than "localhost" is refused, so a page of another site whose name
// was pointed at this machine (DNS rebinding) cannot reach the bridge.
bool is_served_host(std::string_view host, std::uint16_t port);

// Whether a request's Origin is the page this server served at `host`.
bool is_own_origin(std::string_view origin, std::string_view host);

// The value of one cookie in a Cookie header.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

}  // namespace quilmora
