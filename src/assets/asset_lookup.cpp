#include "assets/asset_codec.h"
#include "assets/embedded_assets.h"

namespace quilmora {

std::string asset_path_of(std::string_view request_path) {
    const auto end = request_path.find_first_of("?#");
    std::string path(request_path.substr(0, end));
    if (path.empty() || path == "/") return "/index.html";
    return path;
}

std::optional<ServedAsset> serve_asset(std::span<const EmbeddedAsset> assets,
                                       std::string_view path) {
    const std::string wanted = asset_path_of(path);
    for (const auto& asset : assets) {
        if (asset.path != wanted) continue;
        auto body = unpack(asset);
        if (!body) return std::nullopt;
        return ServedAsset{asset.mime_type, std::move(*body)};
    }
    return std::nullopt;
}

}  // namespace quilmora
