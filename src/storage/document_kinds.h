#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmora {

// Every stored document's key, in a fixed order.
std::vector<std::string_view> stored_document_keys();

// The document that describes the flight (profiles, hand ticks, selection): every screen shows
// the same one, so the core merges each screen's writes into it and tells the others. The rest
// describe one screen.
inline constexpr std::string_view kSharedDocumentKey = "fdc:checklist";
bool is_shared_document(std::string_view key);

// The file that holds a stored document, from a fixed list; page input never names a file.
std::optional<std::string_view> stored_file_name(std::string_view key);

// Why `text` is not a document of the kind stored under `key`: not JSON, not an object, or a
// member the page reads with another type than it writes. Members the page does not know are
// allowed, so a newer version's documents still load.
std::optional<std::string> document_problem(std::string_view key, std::string_view text);

}  // namespace quilmora
