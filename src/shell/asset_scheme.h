#pragma once

#include <webkit2/webkit2.h>

#include <span>

#include "assets/embedded_assets.h"

namespace quilmora {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kEntryPageUri = "app://main/index.html";

// Serves the embedded interface files on app://main/, decompressed, with their MIME types;
// anything else is answered 404.
void serve_embedded_assets(WebKitWebContext* context, std::span<const EmbeddedAsset> assets);

}  // namespace quilmora
