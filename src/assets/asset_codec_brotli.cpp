#include <brotli/decode.h>

#include "assets/asset_codec.h"

namespace quilmora {

std::optional<std::string> unpack(const EmbeddedAsset& asset) {
    std::string body(asset.size, '\0');
    size_t decoded_size = body.size();
    const auto result =
        BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded_size,
                                reinterpret_cast<std::uint8_t*>(body.data()));
    // A size that differs from the recorded one means the table does not match its data.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
    return body;
}

}  // namespace quilmora
