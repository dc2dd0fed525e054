#pragma once

#include <string>
#include <string_view>

namespace quilmora {

// Whether an address may go to the system's default handler: http, https, mailto and tel only,
// with no whitespace or control characters that a handler might read as something else.
bool is_openable_url(std::string_view url);

// The scheme before the first ':', lower-cased; empty when the text has none.
std::string url_scheme(std::string_view url);

}  // namespace quilmora
