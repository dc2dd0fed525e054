#pragma once

#include <gtk/gtk.h>

namespace quilmora {

// Until the page's first frame is on screen, the window and the web view it holds paint
// themselves in `colour`: with their transparent backgrounds the desktop would otherwise show
// through from mapping on, and through the page's empty frames while its script loads.
void cover_until_first_frame(GtkWidget* window, const GdkRGBA& colour);

// The page has drawn: from now on the window is the page's alone (its opacity setting included).
void uncover_first_frame(GtkWidget* window);

}  // namespace quilmora
