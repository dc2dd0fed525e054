/*
 * The engine's own share: a window holding one web view set up as the application's (document
 * viewer cache model, no accelerated compositing, transparent background on an RGBA visual),
 * showing a page given on the command line. What it costs at rest is what any page costs before
 * our interface adds to it.
 *
 *   webkit_floor blank|clock|pulse|stepped|shown
 *
 * "shown" prints the wall-clock time (microseconds since the epoch) just after the first frame
 * of a one-line page and quits: the engine's own start-up.
 */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* const kBlank = "<!doctype html><html><body></body></html>";

/* The footer's clock alone: one text change a second. */
static const char* const kClock =
    "<!doctype html><html><body style='background:#0b1220;color:#e5e7eb;font:14px monospace'>"
    "<span id=c>--:--:--</span><script>"
    "setInterval(() => { c.textContent = new Date().toISOString().slice(11, 19); }, 1000);"
    "</script></body></html>";

/* A 6 x 24 px bar whose opacity pulses without end, as a copilot cursor would. */
static const char* const kPulse =
    "<!doctype html><html><head><style>"
    "@keyframes pulse { 50% { opacity: 0.5; } }"
    "b { display: block; width: 6px; height: 24px; background: #38bdf8;"
    "    animation: pulse 2s cubic-bezier(0.4, 0, 0.6, 1) infinite; }"
    "</style></head><body style='background:#0b1220'><b></b></body></html>";

/* The same pulse in two steps each way (full, half, full), as the cursor bar draws it. */
static const char* const kStepped =
    "<!doctype html><html><head><style>"
    "@keyframes pulse { 50% { opacity: 0.5; } }"
    "b { display: block; width: 6px; height: 24px; background: #38bdf8;"
    "    animation: pulse 2s steps(2, jump-none) infinite; }"
    "</style></head><body style='background:#0b1220'><b></b></body></html>";

/* Titles itself just after its first frame, as the checklist view marks its own. */
static const char* const kShown =
    "<!doctype html><html><body style='background:#0b1220;color:#e5e7eb'>Checklist<script>"
    "requestAnimationFrame(() => setTimeout(() => { document.title = 'shown'; }));"
    "</script></body></html>";

static void on_title(WebKitWebView* view, GParamSpec* spec, gpointer data) {
    (void)spec;
    (void)data;
    const char* title = webkit_web_view_get_title(view);
    if (!title || strcmp(title, "shown") != 0) return;
    printf("%" G_GINT64_FORMAT "\n", g_get_real_time());
    fflush(stdout);
    gtk_main_quit();
}

int main(int argc, char** argv) {
    /* The application leaves the optimising script compilers off; so does its floor. */
    g_setenv("JSC_useDFGJIT", "false", FALSE);
    gtk_init(&argc, &argv);
    const char* page = kBlank;
    if (argc > 1 && strcmp(argv[1], "clock") == 0) page = kClock;
    if (argc > 1 && strcmp(argv[1], "pulse") == 0) page = kPulse;
    if (argc > 1 && strcmp(argv[1], "stepped") == 0) page = kStepped;
    const gboolean shown = argc > 1 && strcmp(argv[1], "shown") == 0;
    if (shown) page = kShown;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    const GdkRGBA transparent = {0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &transparent);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    if (shown) g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
