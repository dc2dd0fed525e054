#include "shell/main_window.h"

#include "shell/first_frame_cover.h"
#include "shell/webkit_platform.h"

namespace quilmora {

namespace {

void limit_size(GtkWindow* window, const WindowDefinition& definition) {
    GdkGeometry hints{};
    hints.min_width = definition.min_width;
    hints.min_height = definition.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

}  // namespace

GtkWidget* create_main_window(const WindowDefinition& definition, WebKitWebView* view,
                              const std::optional<GdkRGBA>& cover) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_role(window, definition.label);
    gtk_window_set_title(window, definition.title);
    gtk_window_set_default_size(window, definition.width, definition.height);
    gtk_window_set_resizable(window, TRUE);
    limit_size(window, definition);
    // Before the window is mapped, so the window manager places it above from the first frame.
    gtk_window_set_keep_above(window, definition.always_on_top);
    platform::make_window_transparent(widget);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    if (cover) cover_until_first_frame(widget, *cover);
    g_signal_connect(widget, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(widget);
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return widget;
}

void set_application_icon(std::span<const EmbeddedAsset> assets, const char* path) {
    const auto icon = serve_asset(assets, path);
    if (!icon) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type("image/png", nullptr);
    if (!loader) return;
    const bool read =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->body.data()),
                                icon->body.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr);
    if (read) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            gtk_window_set_default_icon(pixbuf);
        }
    }
    g_object_unref(loader);
}

}  // namespace quilmora
