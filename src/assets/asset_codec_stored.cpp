#include "assets/asset_codec.h"

namespace quilmora {

std::optional<std::string> unpack(const EmbeddedAsset& asset) {
    if (asset.compressed_size != asset.size) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(asset.compressed), asset.size);
}

}  // namespace quilmora
