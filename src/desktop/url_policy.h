#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilmora {

// The schemes of the addresses that may leave the application, in lower case, as
// ui/src/bridge/link-schemes.json lists them for the core and the interface alike.
const std::vector<std::string>& openable_schemes();
// The same schemes as a sentence names them: "http, https, mailto and tel".
std::string openable_schemes_text();

// Whether an address may go to the system's default handler: one of the openable schemes only,
// with no whitespace or control characters that a handler might read as something else.
bool is_openable_url(std::string_view url);

// The scheme before the first ':', lower-cased; empty when the text has none.
std::string url_scheme(std::string_view url);

}  // namespace quilmora
