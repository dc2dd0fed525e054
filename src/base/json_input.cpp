#include "base/json_input.h"

namespace quilmora {

namespace {

// The deepest nesting of arrays and objects, counted before parsing so that a deep value is
// never built; brackets inside strings do not count.
std::size_t nesting_depth(std::string_view text, std::size_t stop_above) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > stop_above) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::variant<nlohmann::json, std::string> parse_outside_json(std::string_view text,
                                                             std::size_t max_depth) {
    if (text.find('\0') != std::string_view::npos) return std::string("it holds a NUL byte");
    if (nesting_depth(text, max_depth) > max_depth) {
        return "it nests deeper than " + std::to_string(max_depth) + " levels";
    }
    auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::string("it is not JSON");
    return value;
}

}  // namespace quilmora
