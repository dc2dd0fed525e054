#include "shell/asset_scheme.h"

#include <string>

#include "shell/webkit_platform.h"

namespace quilmora {

namespace {

struct AssetTable {
    std::span<const EmbeddedAsset> assets;
};

void finish(WebKitURISchemeRequest* request, guint status, const char* reason,
            std::string_view mime_type, std::string body) {
    // The stream owns the text and frees it when the engine has read it.
    auto* kept = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        kept->data(), kept->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        kept);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(kept->size()));
    webkit_uri_scheme_response_set_status(response, status, reason);
    platform::set_response_type(response, std::string(mime_type));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request) {
    finish(request, 404, "Not Found", "text/plain", "not found");
}

void answer_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* table = static_cast<const AssetTable*>(data);
    // Only the application's own host; a request for app://elsewhere/ names nothing we serve.
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    if (!g_str_has_prefix(uri, "app://main/")) return not_found(request);
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    if (!path) return not_found(request);
    auto asset = serve_asset(table->assets, path);
    if (!asset) return not_found(request);
    finish(request, 200, "OK", asset->mime_type, std::move(asset->body));
}

}  // namespace

void serve_embedded_assets(WebKitWebContext* context, std::span<const EmbeddedAsset> assets) {
    // Lives as long as the context, which lives as long as the process.
    auto* table = new AssetTable{assets};
    platform::register_app_scheme(context, kAppScheme, answer_request, table);
}

}  // namespace quilmora
