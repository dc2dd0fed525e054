#include "storage/document_kinds.h"

#include <stdexcept>
#include <utility>
#include <variant>

#include "base/json_input.h"
#include "storage/stored_documents_json.h"

namespace quilmora {

namespace {

using Type = nlohmann::json::value_t;

Type member_type(const std::string& name) {
    if (name == "string") return Type::string;
    if (name == "boolean") return Type::boolean;
    if (name == "number") return Type::number_float;
    if (name == "object") return Type::object;
    if (name == "array") return Type::array;
    throw std::logic_error("stored-documents.json names an unknown member type: " + name);
}

// The description is part of the build, so a mistake in it stops the first start, in every test.
std::vector<StoredDocumentKind> read_description() {
    std::vector<StoredDocumentKind> kinds;
    const auto description = nlohmann::ordered_json::parse(kStoredDocumentsJson);
    for (const auto& [name, entry] : description.items()) {
        StoredDocumentKind kind{name,
                                entry.at("key").get<std::string>(),
                                entry.at("file").get<std::string>(),
                                entry.at("shared").get<bool>(),
                                {}};
        for (const auto& [name, type] : entry.at("members").items()) {
            kind.members.emplace_back(name, member_type(type.get<std::string>()));
        }
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

const StoredDocumentKind& named(std::string_view name) {
    for (const auto& kind : stored_document_kinds()) {
        if (kind.name == name) return kind;
    }
    throw std::logic_error("stored-documents.json describes no " + std::string(name));
}

bool has_type(const nlohmann::json& value, Type type) {
    return type == Type::number_float ? value.is_number() : value.type() == type;
}

}  // namespace

const std::vector<StoredDocumentKind>& stored_document_kinds() {
    static const std::vector<StoredDocumentKind> kinds = read_description();
    return kinds;
}

std::vector<std::string_view> stored_document_keys() {
    std::vector<std::string_view> keys;
    for (const auto& kind : stored_document_kinds()) keys.push_back(kind.key);
    return keys;
}

const StoredDocumentKind* stored_document_kind(std::string_view key) {
    for (const auto& kind : stored_document_kinds()) {
        if (kind.key == key) return &kind;
    }
    return nullptr;
}

const StoredDocumentKind& settings_document() {
    static const auto& kind = named("settings");
    return kind;
}

const StoredDocumentKind& theme_document() {
    static const auto& kind = named("theme");
    return kind;
}

std::string_view shared_document_key() {
    static const std::string_view key = [] {
        for (const auto& kind : stored_document_kinds()) {
            if (kind.shared) return std::string_view(kind.key);
        }
        throw std::logic_error("stored-documents.json marks no document as shared");
    }();
    return key;
}

bool is_shared_document(std::string_view key) {
    return key == shared_document_key();
}

std::optional<std::string_view> stored_file_name(std::string_view key) {
    const auto* kind = stored_document_kind(key);
    return kind ? std::optional<std::string_view>(kind->file) : std::nullopt;
}

std::optional<std::string> document_problem(const StoredDocumentKind& kind,
                                            const nlohmann::json& document) {
    if (!document.is_object()) return std::string("it is not a JSON object");
    for (const auto& [name, type] : kind.members) {
        const auto found = document.find(name);
        if (found != document.end() && !has_type(*found, type)) {
            return "its member \"" + name + "\" has the wrong type";
        }
    }
    return std::nullopt;
}

std::optional<std::string> document_problem(std::string_view key, std::string_view text) {
    const auto* kind = stored_document_kind(key);
    if (!kind) return "unknown stored document \"" + std::string(key) + "\"";
    auto parsed = parse_outside_json(text);
    if (auto* refused = std::get_if<std::string>(&parsed)) return std::move(*refused);
    return document_problem(*kind, std::get<nlohmann::json>(parsed));
}

}  // namespace quilmora
