#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <span>

#include "assets/embedded_assets.h"
#include "shell/window_definition.h"

namespace quilmora {

// The one window: sized and pinned as defined, transparent where the page paints nothing, with
// the view filling it, and covered in `cover` until the page's first frame when one is given.
// Shown and focused; closing it ends the main loop.
GtkWidget* create_main_window(const WindowDefinition& definition, WebKitWebView* view,
                              const std::optional<GdkRGBA>& cover);

// The application icon, from the embedded PNG; nothing when it cannot be read.
void set_application_icon(std::span<const EmbeddedAsset> assets, const char* path);

}  // namespace quilmora
