#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilmora {

// One kind of stored document, as ui/src/bridge/stored-documents.json describes it for both the
// core and the page.
struct StoredDocumentKind {
    std::string name;  // the description's own name for it: "checklist", "settings", "theme"
    std::string key;
    std::string file;  // from this fixed list: page input never names a file
    // The document that describes the flight (profiles, hand ticks, selection): every screen
    // shows the same one, so the core merges each screen's writes into it and tells the others.
    // The rest describe one screen.
    bool shared = false;
    // The members the page reads, each with the type it writes; number_float stands for any
    // number.
    std::vector<std::pair<std::string, nlohmann::json::value_t>> members;
};

// Every stored document's kind, in the description's order.
const std::vector<StoredDocumentKind>& stored_document_kinds();
std::vector<std::string_view> stored_document_keys();

// The kind stored under `key`; null when no document has that key.
const StoredDocumentKind* stored_document_kind(std::string_view key);

// The documents the core reads itself, by their names in the description.
const StoredDocumentKind& settings_document();
const StoredDocumentKind& theme_document();

// The key of the one shared document.
std::string_view shared_document_key();
bool is_shared_document(std::string_view key);

// The file that holds a stored document.
std::optional<std::string_view> stored_file_name(std::string_view key);

// Why `document` is not of `kind`: not an object, or a member the page reads with another type
// than it writes. Members the page does not know are allowed, so a newer version's documents
// still load.
std::optional<std::string> document_problem(const StoredDocumentKind& kind,
                                            const nlohmann::json& document);
// The same for a text, which may also be unreadable or stored under an unknown key.
std::optional<std::string> document_problem(std::string_view key, std::string_view text);

}  // namespace quilmora
