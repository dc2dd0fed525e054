// Feeds arbitrary file contents to the stored-document reader's check, under the address and
// undefined-behaviour sanitizers: whatever it accepts must parse and be an object.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "storage/document_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto key : quilmora::stored_document_keys()) {
        if (quilmora::document_problem(key, text)) continue;
        const auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) std::abort();
    }
    return 0;
}
