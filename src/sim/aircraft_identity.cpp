/*
 * Converts aircraft identity to JSON for the page and simulator float streams to text.
 */
#include "sim/aircraft_identity.h"

#include <cmath>

namespace quilmora {

nlohmann::ordered_json to_json(SimSource source, const std::optional<AircraftIdentity>& identity) {
    const auto text_or_null = [](const std::optional<std::string>& text) {
        return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json json;
    json["source"] = std::string(to_string(source));
    json["icao"] = text_or_null(identity ? identity->icao : std::nullopt);
    json["title"] = text_or_null(identity ? identity->title : std::nullopt);
    return json;
}

// The values 66, 300, 55.5, 55, 0, 65 give "B7": 300 and 55.5 are skipped, and the zero ends the
// text before 65. Going through unsigned char keeps bytes above 127 intact.
std::string text_from_bytes(std::span<const float> bytes) {
    std::string text;
    for (const float value : bytes) {
        if (value == 0.0f) break;
        // NaN, fractions and anything outside a byte are noise, not characters.
        if (!(value >= 1.0f && value <= 255.0f) || std::trunc(value) != value) continue;
        text.push_back(static_cast<char>(static_cast<unsigned char>(value)));
    }
    return text;
}

}  // namespace quilmora
