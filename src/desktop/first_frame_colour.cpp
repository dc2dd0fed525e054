#include "desktop/first_frame_colour.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace quilmora {

namespace {

using nlohmann::json;

std::optional<std::string> string_member(const json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool is_hex_colour(const std::string& text) {
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace

std::optional<std::string> first_frame_colour(const std::optional<std::string>& saved_theme,
                                              std::string_view backgrounds) {
    const auto list = json::parse(backgrounds, nullptr, false);
    if (list.is_discarded() || !list.is_object()) return std::nullopt;
    const auto& colours = list.value("backgrounds", json::object());
    // The stored document is the pilot's file: anything but a listed name means the default.
    std::optional<std::string> theme;
    if (saved_theme) theme = string_member(json::parse(*saved_theme, nullptr, false), "theme");
    if (!theme || !string_member(colours, theme->c_str())) theme = string_member(list, "default");
    if (!theme) return std::nullopt;
    auto colour = string_member(colours, theme->c_str());
    if (!colour || !is_hex_colour(*colour)) return std::nullopt;
    return colour;
}

}  // namespace quilmora
