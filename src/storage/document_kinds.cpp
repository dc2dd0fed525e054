#include "storage/document_kinds.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <variant>

#include "base/json_input.h"

namespace quilmora {

namespace {

using Type = nlohmann::json::value_t;

struct Member {
    std::string_view name;
    Type type;  // number_float stands for any number
};

struct DocumentKind {
    std::string_view key;
    std::string_view file;
    std::initializer_list<Member> members;
};

const std::array<DocumentKind, 3> kKinds{{
    {"fdc:checklist",
     "checklist.json",
     {{"selectedAircraftId", Type::string},
      {"selectedPhaseId", Type::string},
      {"manualChecks", Type::object},
      {"customAircraft", Type::array},
      {"hiddenDefaults", Type::array}}},
    {"fdc:settings",
     "settings.json",
     {{"locale", Type::string},
      {"soundEnabled", Type::boolean},
      {"voiceEnabled", Type::boolean},
      {"volume", Type::number_float},
      {"checkSound", Type::string},
      {"copilotEnabled", Type::boolean},
      {"simSource", Type::string},
      {"alwaysOnTop", Type::boolean},
      {"appOpacity", Type::number_float},
      {"sidebarOpen", Type::boolean},
      {"msfsAddress", Type::string},
      {"xplaneAddress", Type::string},
      {"secondScreen", Type::boolean},
      {"secondScreenPort", Type::number_float}}},
    {"fdc:theme", "theme.json", {{"theme", Type::string}}},
}};

const DocumentKind* kind_of(std::string_view key) {
    for (const auto& kind : kKinds) {
        if (kind.key == key) return &kind;
    }
    return nullptr;
}

bool has_type(const nlohmann::json& value, Type type) {
    return type == Type::number_float ? value.is_number() : value.type() == type;
}

}  // namespace

std::vector<std::string_view> stored_document_keys() {
    std::vector<std::string_view> keys;
    for (const auto& kind : kKinds) keys.push_back(kind.key);
    return keys;
}

bool is_shared_document(std::string_view key) {
    return key == kSharedDocumentKey;
}

std::optional<std::string_view> stored_file_name(std::string_view key) {
    const auto* kind = kind_of(key);
    return kind ? std::optional(kind->file) : std::nullopt;
}

std::optional<std::string> document_problem(std::string_view key, std::string_view text) {
    const auto* kind = kind_of(key);
    if (!kind) return "unknown stored document \"" + std::string(key) + "\"";
    auto parsed = parse_outside_json(text);
    if (auto* refused = std::get_if<std::string>(&parsed)) return std::move(*refused);
    const auto& document = std::get<nlohmann::json>(parsed);
    if (!document.is_object()) return std::string("it is not a JSON object");
    for (const auto& member : kind->members) {
        const auto found = document.find(member.name);
        if (found != document.end() && !has_type(*found, member.type)) {
            return "its member \"" + std::string(member.name) + "\" has the wrong type";
        }
    }
    return std::nullopt;
}

}  // namespace quilmora
