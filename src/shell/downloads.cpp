#include "shell/downloads.h"

#include <filesystem>

#include "desktop/download_name.h"
#include "shell/webkit_platform.h"

namespace quilmora {

namespace {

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
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

}  // namespace

void save_downloads_in_downloads_folder(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace quilmora
