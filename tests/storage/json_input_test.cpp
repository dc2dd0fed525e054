#include "base/json_input.h"

#include <gtest/gtest.h>

#include <string>

namespace quilmora {
namespace {

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(OutsideJson, RefusesWhatWouldBeMisreadOrTooDeepToHandle) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        const char* refusal;  // nullptr when accepted
    } cases[] = {
        {"an object", R"({"a":[1,{"b":2}]})", nullptr},
        {"as deep as allowed", nested(kMaxJsonDepth), nullptr},
        {"brackets inside strings do not nest", R"(["[[[[", "\"{{{{"])", nullptr},
        {"one level too deep", nested(kMaxJsonDepth + 1), "it nests deeper than 128 levels"},
        {"a 100,000-deep line", nested(100'000), "it nests deeper than 128 levels"},
        {"a NUL after a whole value", "{}\0{\"x\":1}"s, "it holds a NUL byte"},
        {"a NUL inside a string", "{\"a\":\"b\0c\"}"s, "it holds a NUL byte"},
        {"not JSON", "{\"a\":", "it is not JSON"},
        {"empty", "", "it is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_outside_json(c.text);
        const auto* refusal = std::get_if<std::string>(&parsed);
        if (c.refusal) {
            EXPECT_EQ(refusal ? *refusal : "accepted", c.refusal);
        } else {
            EXPECT_EQ(refusal, nullptr) << *refusal;
        }
    }
}

}  // namespace
}  // namespace quilmora
