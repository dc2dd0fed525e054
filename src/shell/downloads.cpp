#include "shell/downloads.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/download_name.h"
#include "shell/page_events.h"
#include "shell/page_scripts.h"
#include "shell/webkit_platform.h"

namespace quilmora {

namespace {

// The path a download was given, kept on the download until it finishes; none once it failed.
constexpr const char* kSavedPathKey = "quilmora-saved-path";

std::filesystem::path downloads_folder() {
    if (const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const auto path = reserve_download_path(downloads_folder(), suggested ? suggested : "");
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    platform::set_download_destination(download, *path);
    g_object_set_data_full(G_OBJECT(download), kSavedPathKey, g_strdup(path->string().c_str()),
                           g_free);
    return TRUE;
}

void forget_saved_path(WebKitDownload* download, GError*, gpointer) {
    g_object_set_data(G_OBJECT(download), kSavedPathKey, nullptr);
}

void tell_saved_path(WebKitDownload* download, gpointer) {
    const auto* path =
        static_cast<const char*>(g_object_get_data(G_OBJECT(download), kSavedPathKey));
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (path == nullptr || view == nullptr) return;
    const nlohmann::ordered_json payload{{"path", path}};
    emit_page_event(view, std::string(kDownloadSavedEvent), event_payload_text(payload));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    // "failed" comes before "finished" for a download that did not complete.
    g_signal_connect(download, "failed", G_CALLBACK(forget_saved_path), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(tell_saved_path), nullptr);
}

}  // namespace

void save_downloads_in_downloads_folder(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace quilmora
