#include <brotli/decode.h>

#include "assets/embedded_assets.h"

namespace quilmora {

namespace {

std::optional<std::string> decompress(const EmbeddedAsset& asset) {
    std::string body(asset.size, '\0');
    size_t decoded_size = body.size();
    const auto result =
        BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded_size,
                                reinterpret_cast<std::uint8_t*>(body.data()));
    // A size that differs from the recorded one means the table does not match its data.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
    return body;
}

}  // namespace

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
        auto body = decompress(asset);
        if (!body) return std::nullopt;
        return ServedAsset{asset.mime_type, std::move(*body)};
    }
    return std::nullopt;
}

}  // namespace quilmora
