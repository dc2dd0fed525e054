#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

// Everything this platform's web engine needs said explicitly (measured on WebKitGTK 2.50,
// API 4.1) lives here, so the rest of the shell reads as plain window code.
namespace quilmora::platform {

// Leaves the engine's optimising script compilers off, in this process and in the engine's
// processes it starts (they inherit the environment), unless JSC_useDFGJIT is set already. The
// page does a few small updates a second: those compilers cost the web process about 5 MB and saved
// no CPU measured (bench/README.md). Call it before any thread starts: it sets the environment.
void skip_optimising_script_compilers();

// A launch context for other programs, without the engine option set above: a browser the pilot
// opens a link in runs as it would from the desktop.
GAppLaunchContext* launch_context_for_other_programs();

// This process's environment ("NAME=value" entries) without that option: the program started
// again after an update takes the option as its own, not as the user's.
std::vector<std::string> environment_for_other_programs();

struct ContextFolders {
    std::filesystem::path data;   // localStorage, IndexedDB, …
    std::filesystem::path cache;  // HTTP and compiled-code caches
};

// A context with its own data folders (the default one names its folder after argv[0]), the
// lightest cache model, and, for WebKitWebDriver, automation allowed.
WebKitWebContext* create_web_context(const ContextFolders& folders, bool automation);

// Registers a scheme served by `handler` that the engine treats as secure (localStorage,
// isSecureContext) and that cannot be reached from any other origin.
void register_app_scheme(WebKitWebContext* context, const char* scheme,
                         WebKitURISchemeRequestCallback handler, gpointer data);

// The view: autoplay allowed (cues sound before the first click), clipboard access for
// navigator.clipboard, a transparent background, and marked for automation when asked.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* scripts,
                               bool automation);

// Gives the window an RGBA visual so transparent page areas show what lies behind it (it blends
// only under a compositor).
void make_window_transparent(GtkWidget* window);

// Painting straight into the window's buffer piles each repaint of a see-through page on the last
// one; a page the desktop shows through is drawn through the compositing path instead.
void paint_see_through(GtkWidget* window, bool see_through);

// Sets the MIME type both for the engine and as the Content-Type header the page can read.
void set_response_type(WebKitURISchemeResponse* response, const std::string& mime_type);

// This API level takes a file URI, not a path.
void set_download_destination(WebKitDownload* download, const std::filesystem::path& path);

// Answers WebKitWebDriver's session with our one view, and closes the window when the session
// closes the view.
void serve_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window,
                      const std::string& product, const std::string& version);

}  // namespace quilmora::platform
