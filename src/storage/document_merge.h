#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quilmora {

// One screen's change, made from `base` to `mine`, laid over what is stored now (`current`):
// objects are merged member by member at every depth, a member this screen changed takes its
// value, and every other member keeps the current one. So two screens that tick different items
// at the same time both keep their ticks; where both changed the same member, the later wins.
// Absent values are empty optionals.
std::optional<nlohmann::json> merge_change(const std::optional<nlohmann::json>& base,
                                           const std::optional<nlohmann::json>& mine,
                                           const std::optional<nlohmann::json>& current);

// The same on texts: `base` empty means the screen had nothing, `current` empty or unreadable
// that nothing usable is stored. The merged document (null when nothing is left), or why `base`
// or `mine` is not JSON.
std::variant<nlohmann::json, std::string> merge_document_texts(
    std::string_view base, std::string_view mine, const std::optional<std::string>& current);

}  // namespace quilmora
