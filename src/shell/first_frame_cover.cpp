#include "shell/first_frame_cover.h"

#include <webkit2/webkit2.h>

namespace quilmora {

namespace {

constexpr const char* kCoverKey = "quilmora-first-frame-cover";

gboolean paint_cover(GtkWidget* window, cairo_t* cairo, gpointer) {
    const auto* colour =
        static_cast<const GdkRGBA*>(g_object_get_data(G_OBJECT(window), kCoverKey));
    if (!colour) return FALSE;
    gdk_cairo_set_source_rgba(cairo, colour);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cairo);
    return FALSE;  // the web view draws over it
}

// The colour the engine lays under the page where the page paints nothing.
void set_page_base(GtkWidget* window, const GdkRGBA& colour) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child && WEBKIT_IS_WEB_VIEW(child)) {
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(child), &colour);
    }
}

}  // namespace

void cover_until_first_frame(GtkWidget* window, const GdkRGBA& colour) {
    g_object_set_data_full(G_OBJECT(window), kCoverKey, gdk_rgba_copy(&colour),
                           reinterpret_cast<GDestroyNotify>(gdk_rgba_free));
    g_signal_connect(window, "draw", G_CALLBACK(paint_cover), nullptr);
    set_page_base(window, colour);
}

void uncover_first_frame(GtkWidget* window) {
    if (!g_object_get_data(G_OBJECT(window), kCoverKey)) return;
    g_object_set_data(G_OBJECT(window), kCoverKey, nullptr);
    set_page_base(window, GdkRGBA{0, 0, 0, 0});
    gtk_widget_queue_draw(window);
}

}  // namespace quilmora
