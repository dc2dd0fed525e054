#pragma once

#include <string_view>

namespace quilmora {

// The MIME type the page expects for a built file, by its extension; shared by the build tool
// that embeds the files and by the tests.
std::string_view mime_type_for(std::string_view path);

}  // namespace quilmora
