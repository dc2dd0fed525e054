#include "storage/document_merge.h"

#include <set>

#include "base/json_input.h"

namespace quilmora {

namespace {

using Json = nlohmann::json;

std::optional<Json> member(const std::optional<Json>& value, const std::string& name) {
    if (!value) return std::nullopt;
    const auto found = value->find(name);
    return found == value->end() ? std::nullopt : std::optional<Json>(*found);
}

Json merge_members(const Json& base, const Json& mine, const Json& current) {
    std::set<std::string> names;
    for (const auto* value : {&base, &mine, &current}) {
        for (const auto& [name, _] : value->items()) names.insert(name);
    }
    Json merged = Json::object();
    for (const auto& name : names) {
        auto value = merge_change(member(base, name), member(mine, name), member(current, name));
        if (value) merged[name] = std::move(*value);
    }
    return merged;
}

// Texts from a page are parsed with the same limits as any outside JSON.
std::variant<std::optional<Json>, std::string> parse_optional(std::string_view text) {
    if (text.empty()) return std::optional<Json>();
    auto parsed = parse_outside_json(text);
    if (auto* refused = std::get_if<std::string>(&parsed)) return std::move(*refused);
    return std::optional<Json>(std::get<Json>(std::move(parsed)));
}

}  // namespace

std::optional<Json> merge_change(const std::optional<Json>& base, const std::optional<Json>& mine,
                                 const std::optional<Json>& current) {
    if (mine == base) return current;
    if (current == base) return mine;
    const auto is_object = [](const std::optional<Json>& value) {
        return value && value->is_object();
    };
    if (is_object(base) && is_object(mine) && is_object(current)) {
        return merge_members(*base, *mine, *current);
    }
    return mine;
}

std::variant<Json, std::string> merge_document_texts(std::string_view base, std::string_view mine,
                                                     const std::optional<std::string>& current) {
    auto parsed_base = parse_optional(base);
    if (auto* refused = std::get_if<std::string>(&parsed_base)) {
        return "the base is not JSON: " + *refused;
    }
    auto parsed_mine = parse_optional(mine);
    if (auto* refused = std::get_if<std::string>(&parsed_mine)) {
        return "the text is not JSON: " + *refused;
    }
    // What is stored but unreadable is replaced by this write, as a write without a base would.
    std::optional<Json> stored;
    if (current) {
        auto parsed = parse_optional(*current);
        if (auto* value = std::get_if<std::optional<Json>>(&parsed)) stored = std::move(*value);
    }
    // A screen that had nothing knew of no member, so it removed none.
    auto known = std::get<0>(parsed_base);
    if (!known) known = Json::object();
    auto merged = merge_change(known, std::get<0>(parsed_mine), stored);
    return merged ? std::move(*merged) : Json(nullptr);
}

}  // namespace quilmora
