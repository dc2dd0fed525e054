#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quilmora {

// One file of the built interface, compiled into the program compressed with Brotli.
struct EmbeddedAsset {
    std::string_view path;  // "/index.html", "/assets/index-….js"
    std::string_view mime_type;
    const std::uint8_t* compressed;
    std::size_t compressed_size;
    std::size_t size;  // once decompressed
};

// The interface files of this build (generated from the UI build's output).
std::span<const EmbeddedAsset> embedded_assets();

struct ServedAsset {
    std::string_view mime_type;
    std::string body;
};

// Finds the file that an address path names and decompresses it. Nothing for a path that names
// no file, so the caller answers 404 instead of some other content.
std::optional<ServedAsset> serve_asset(std::span<const EmbeddedAsset> assets,
                                       std::string_view path);

// The address path a request names: query and fragment dropped, "/" meaning the entry page.
std::string asset_path_of(std::string_view request_path);

}  // namespace quilmora
