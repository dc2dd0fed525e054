#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace quilmora {

// Deeper than any document or command of ours, and far from what copying or freeing a parsed
// value recursively can take on a thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 128;

// JSON text from outside (the page, the terminal, a stored file): the value, or why it was
// refused. Refused: text that is not JSON, that holds a NUL byte (the parser would stop there
// and act on what came before), or that nests deeper than `max_depth`.
std::variant<nlohmann::json, std::string> parse_outside_json(std::string_view text,
                                                             std::size_t max_depth = kMaxJsonDepth);

}  // namespace quilmora
