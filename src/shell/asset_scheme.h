#pragma once

#include <webkit2/webkit2.h>

#include <span>

#include "assets/embedded_assets.h"
#include "shell/entry_page.h"

namespace quilmora {

inline constexpr const char* kAppScheme = "app";

// Serves the embedded interface files on app://main/, decompressed, with their MIME types;
// anything else is answered 404.
void serve_embedded_assets(WebKitWebContext* context, std::span<const EmbeddedAsset> assets);

}  // namespace quilmora
