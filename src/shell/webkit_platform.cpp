/*
 * Sets up the GTK and WebKit objects behind the shell's window and keeps one engine setting away
 * from programs started by this process. The context made first is handed to the view, which is
 * later made transparent, repainted or offered to an automation session. The engine setting is
 * tracked by one flag: setting the variable raises it, and both functions that prepare an
 * environment for other programs read it to decide whether to strip the variable. The flag has no
 * lock, so it must be set before other threads can read it.
 */
#include "shell/webkit_platform.h"

#include <cstdio>

namespace quilmora::platform {

namespace {

constexpr const char* kOptimisingCompilers = "JSC_useDFGJIT";
bool compilers_option_set_here = false;

}  // namespace

void skip_optimising_script_compilers() {
    // A value that is already present, even an empty one, is left alone and the flag stays false,
    // so the user's own choice still reaches the programs started from here.
    if (g_getenv(kOptimisingCompilers)) return;
    g_setenv(kOptimisingCompilers, "false", TRUE);
    compilers_option_set_here = true;
}

GAppLaunchContext* launch_context_for_other_programs() {
    GAppLaunchContext* launch = g_app_launch_context_new();
    if (compilers_option_set_here) g_app_launch_context_unsetenv(launch, kOptimisingCompilers);
    return launch;
}

std::vector<std::string> environment_for_other_programs() {
    gchar** variables = g_get_environ();
    // g_environ_unsetenv takes over the list it is given and returns the one to use, so the result
    // has to replace the pointer before the loop and g_strfreev touch it.
    if (compilers_option_set_here) variables = g_environ_unsetenv(variables, kOptimisingCompilers);
    std::vector<std::string> environment;
    for (gchar** variable = variables; *variable; ++variable) environment.emplace_back(*variable);
    g_strfreev(variables);
    return environment;
}

WebKitWebContext* create_web_context(const ContextFolders& folders, bool automation) {
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                        "base-cache-directory", folders.cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    // The context keeps its own reference to the data manager, so only the one from creation is
    // dropped here.
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_automation_allowed(context, automation);
    return context;
}

void register_app_scheme(WebKitWebContext* context, const char* scheme,
                         WebKitURISchemeRequestCallback handler, gpointer data) {
    webkit_web_context_register_uri_scheme(context, scheme, handler, data, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
}

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* scripts,
                               bool automation) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, automation);
    // Painting straight into the window's buffer: the composited path redraws and blends whole
    // layers in software for each small change (a clock digit, a ticked row), and keeps their
    // backing stores besides.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    // The context, script manager, policies and automation mark are passed at construction because
    // WebKit does not let them change on an existing view. The new widget has a floating
    // reference, which the container it is added to takes over.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", scripts, "settings", settings,
                                              "website-policies", policies,
                                              "is-controlled-by-automation", automation, nullptr));
    g_object_unref(settings);
    g_object_unref(policies);
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &transparent);
    return view;
}

// Call it before the window is realized: GTK reads the visual when it creates the underlying
// window and does not rebuild that window for a later change.
void make_window_transparent(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    GdkVisual* visual = gdk_screen_get_rgba_visual(screen);
    // Without an RGBA visual (no compositing on this screen) the window stays opaque.
    if (visual) gtk_widget_set_visual(window, visual);
    // Stops GTK from painting the theme's background over the window, which would hide what lies
    // behind.
    gtk_widget_set_app_paintable(window, TRUE);
}

void paint_see_through(GtkWidget* window, bool see_through) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    // Only a web view that is the window's direct child is handled; an empty window or another
    // child leaves everything as it was.
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) return;
    // Changes the view's live settings object, replacing the policy that create_web_view started
    // with. Passing false goes back to that policy.
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(child)),
        see_through ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void set_response_type(WebKitURISchemeResponse* response, const std::string& mime_type) {
    webkit_uri_scheme_response_set_content_type(response, mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime_type.c_str());
    // The response takes ownership of the headers, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
}

void set_download_destination(WebKitDownload* download, const std::filesystem::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // A relative path has no file URI and gives null; the download is then left untouched.
    if (!uri) return;
    // The name was reserved by creating an empty file, which the download now replaces.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
}

namespace {

struct AutomationTarget {
    WebKitWebView* view;
    std::string product;
    std::string version;
};

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target->product.c_str());
    // Parts the text does not supply stay 0: "2.5" becomes 2, 5, 0, and "1.4.2-beta" becomes 1, 4,
    // 2 because scanning stops at the dash.
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(target->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), data);
}

void close_window(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void serve_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window,
                      const std::string& product, const std::string& version) {
    // Lives as long as the process, like the view it names.
    auto* target = new AutomationTarget{view, product, version};
    // WebKit emits this signal only for a context that allows automation, so the context must have
    // been created with `automation` true.
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
    g_signal_connect(view, "close", G_CALLBACK(close_window), window);
}

}  // namespace quilmora::platform
