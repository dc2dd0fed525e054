#include "shell/shell_app.h"

#include <gtk/gtk.h>
#include <spdlog/spdlog.h>
#include <webkit2/webkit2.h>

#include "desktop/first_frame_colour.h"
#include "desktop/logger.h"
#include "shell/asset_scheme.h"
#include "shell/downloads.h"
#include "shell/main_window.h"
#include "shell/navigation_guard.h"
#include "shell/page_content.h"
#include "shell/page_events.h"
#include "shell/webkit_platform.h"
#include "shell/window_facilities.h"
#include "shell/window_transport.h"
#include "storage/data_paths.h"

namespace quilmora {

namespace {

spdlog::level::level_enum level_of(GLogLevelFlags flags) {
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return spdlog::level::err;
    if (flags & G_LOG_LEVEL_WARNING) return spdlog::level::warn;
    if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return spdlog::level::info;
    return spdlog::level::debug;
}

GLogWriterOutput write_glib_entry(GLogLevelFlags flags, const GLogField* fields, gsize count,
                                  gpointer logger) {
    std::string domain = "glib";
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key = fields[i].key;
        const auto* value = static_cast<const char*>(fields[i].value);
        if (fields[i].length >= 0 || !value) continue;
        if (key == "GLIB_DOMAIN") domain = value;
        if (key == "MESSAGE") message = value;
    }
    // Debug chatter stays out unless G_MESSAGES_DEBUG asks for it, as with GLib's own writer.
    if (g_log_writer_default_would_drop(flags, domain.c_str())) return G_LOG_WRITER_HANDLED;
    auto& target = *static_cast<std::shared_ptr<spdlog::logger>*>(logger);
    target->log(level_of(flags), "[{}] {}", loggable(domain), loggable(message));
    return G_LOG_WRITER_HANDLED;
}

// GTK's and WebKit's own messages go to the same outputs as everything else. The writer may be
// called until the process ends, so it keeps its own reference to the logger.
void route_glib_messages(const std::shared_ptr<spdlog::logger>& logger) {
    g_log_set_writer_func(write_glib_entry, new std::shared_ptr<spdlog::logger>(logger), nullptr);
}

// The saved theme's background, which the window shows until the page's first frame.
std::optional<GdkRGBA> first_frame_cover(const LoadedDocuments& documents,
                                         std::span<const EmbeddedAsset> assets) {
    const auto backgrounds = serve_asset(assets, "/theme-backgrounds.json");
    if (!backgrounds) return std::nullopt;
    const auto saved = documents.texts.find(theme_document().key);
    const auto colour = first_frame_colour(
        saved == documents.texts.end() ? std::nullopt : std::optional(saved->second),
        backgrounds->body);
    GdkRGBA rgba;
    if (!colour || !gdk_rgba_parse(&rgba, colour->c_str())) return std::nullopt;
    return rgba;
}

}  // namespace

struct ShellAppSignals {
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* app = static_cast<ShellApp*>(self);
        if (event != WEBKIT_LOAD_FINISHED || app->setup_done_) return;
        // After the entry page's scripts ran, so its listeners hear the worker's first events.
        app->setup_done_ = true;
        if (app->setup_) {
            app->setup_(std::make_shared<PageEvents>(view, app->parts_.dispatcher));
        }
    }
};

ShellApp::ShellApp(const AppIdentity& identity, bool automation, ShellParts parts)
    : identity_(identity), automation_(automation), parts_(std::move(parts)) {}

ShellApp::~ShellApp() = default;

void ShellApp::set_setup(SetupStep step) {
    setup_ = std::move(step);
}

Status ShellApp::run(const ShellContext& context) {
    g_set_prgname(identity_.identifier.c_str());
    g_set_application_name(identity_.product.c_str());
    if (parts_.logger) route_glib_messages(parts_.logger);
    if (!gtk_init_check(nullptr, nullptr)) return Status::failure("cannot open the display");
    // After initialisation, which would otherwise set the class to the capitalised name.
    gdk_set_program_class(identity_.identifier.c_str());

    WebKitWebContext* web = platform::create_web_context(
        {parts_.data_folder / "webdata", app_cache_folder(identity_.identifier)}, automation_);
    serve_embedded_assets(web, context.assets);
    save_downloads_in_downloads_folder(web);

    WebKitUserContentManager* scripts = webkit_user_content_manager_new();
    const auto cover = first_frame_cover(parts_.documents, context.assets);
    page_ = std::make_unique<PageContent>(scripts, std::move(parts_.documents));
    bridge_ = std::make_unique<WindowTransport>(scripts, parts_.commands, parts_.dispatcher,
                                                parts_.runners);

    WebKitWebView* view = platform::create_web_view(web, scripts, automation_);
    guard_navigation(view, [facilities = &parts_.facilities](const std::string& url) {
        facilities->open_url(url);
    });
    g_signal_connect(view, "load-changed", G_CALLBACK(&ShellAppSignals::on_load_changed), this);
    set_application_icon(context.assets, context.icon_path);
    GtkWidget* window = create_main_window(context.window, view, cover);
    if (automation_) {
        platform::serve_automation(web, view, window, identity_.product, identity_.version);
    }
    parts_.facilities.attach(GTK_WINDOW(window), page_.get());

    webkit_web_view_load_uri(view, kEntryPageUri);
    gtk_main();
    parts_.facilities.attach(nullptr, nullptr);
    return succeeded();
}

}  // namespace quilmora
