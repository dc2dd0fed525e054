/*
 * Carries out the page's requests by handing them to GTK, the platform helpers, the document store
 * or the logger. Window and page are null until attached, and the methods that use them check for
 * that. Failed operations are both logged as warnings and returned to the caller. Work that must
 * touch the page or end the main loop goes through the dispatcher, since storage writes and
 * restarts arrive on another thread.
 */
#include "shell/window_facilities.h"

#include <spdlog/spdlog.h>

#include "desktop/logger.h"
#include "desktop/process_restart.h"
#include "shell/first_frame_cover.h"
#include "shell/webkit_platform.h"

namespace quilmora {

// Only a reference to the documents is kept, so they must outlive this object.
WindowFacilities::WindowFacilities(FacilitySettings settings, StoredDocuments& documents,
                                   std::shared_ptr<Dispatcher> dispatcher)
    : settings_(std::move(settings)), documents_(documents), dispatcher_(std::move(dispatcher)) {}

// Neither pointer is owned, so both must stay valid while this object can still use them.
void WindowFacilities::attach(GtkWindow* window, PageContent* page) {
    window_ = window;
    page_ = page;
}

void WindowFacilities::main_view_shown() {
    // The start-up's end, in the log: what a slow start is measured by.
    if (settings_.logger) settings_.logger->info("main view shown");
    if (window_) uncover_first_frame(GTK_WIDGET(window_));
}

void WindowFacilities::set_see_through(bool value) {
    if (window_) platform::paint_see_through(GTK_WIDGET(window_), value);
}

// The file chooser and the other dialogs GTK draws over the page.
void WindowFacilities::set_dark_preference(bool value) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", value, nullptr);
}

void WindowFacilities::set_always_on_top(bool value) {
    if (window_) gtk_window_set_keep_above(window_, value);
}

Status WindowFacilities::open_url(const std::string& url) {
    // The address travels as one argument to the default handler; no shell ever reads it.
    GError* error = nullptr;
    GAppLaunchContext* launch = platform::launch_context_for_other_programs();
    const bool launched = g_app_info_launch_default_for_uri(url.c_str(), launch, &error);
    g_object_unref(launch);
    if (launched) return succeeded();
    // The message is copied before the error is freed. The log line adds the address, while the
    // caller gets only the reason: "open_url: no handler (x:y)" against "open_url: no handler".
    std::string reason = "open_url: " + std::string(error ? error->message : "no handler");
    g_clear_error(&error);
    warn(reason + " (" + url + ")");
    return Status::failure(std::move(reason));
}

void WindowFacilities::log(LogLevel level, const std::string& message,
                           const std::string& location) {
    if (settings_.logger) log_page_entry(*settings_.logger, level, message, location);
}

std::optional<std::string> WindowFacilities::read_stored(const std::string& key) {
    return documents_.read(key);
}

Status WindowFacilities::write_stored(const std::string& key, const std::string& text) {
    if (auto written = documents_.write(key, text); !written.ok()) {
        warn("storage_write: " + written.error());
        return written;
    }
    // The page hears of a text only after it was stored, so a failed write leaves its copy
    // unchanged. Key and text are captured by value because the task may run after this call
    // returns; `page_` is checked when it runs.
    dispatcher_->post([this, key, text] {
        if (page_) page_->remember_stored(key, text);
    });
    return succeeded();
}

Result<std::filesystem::path> WindowFacilities::set_aside_stored(const std::string& key,
                                                                 const std::string& text) {
    auto kept = documents_.set_aside(key, text);
    if (!kept.ok()) {
        warn("storage_set_aside: " + kept.error());
    } else if (settings_.logger) {
        settings_.logger->warn("a damaged part of {} was kept as {}", key, kept.value().string());
    }
    return kept;
}

Status WindowFacilities::restart() {
    // The new process is started before this one quits, so a failed start leaves the program
    // running. Were the engine option inherited, the new process would take it for the user's and
    // pass it on to other programs.
    auto started = start_same_program(settings_.argv, platform::environment_for_other_programs());
    if (!started.ok()) {
        warn("restart: " + started.error());
        return started;
    }
    // Earlier storage writes ran before this on the same queue, so nothing is lost by leaving.
    dispatcher_->post([] { gtk_main_quit(); });
    return succeeded();
}

void WindowFacilities::warn(const std::string& text) {
    // The text is an argument, not the format string, so braces in an address or error message are
    // printed as they are.
    if (settings_.logger) settings_.logger->warn("{}", text);
}

}  // namespace quilmora
