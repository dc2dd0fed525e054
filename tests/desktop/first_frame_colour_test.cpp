#include "desktop/first_frame_colour.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

constexpr const char* kList =
    R"({"default":"night","backgrounds":{"night":"#090d15","day":"#e9eef3","nvg":"#080000"}})";

TEST(FirstFrameColour, TheSavedThemeElseTheDefault) {
    const struct {
        std::optional<std::string> saved;
        const char* colour;
    } cases[] = {
        {R"({"theme":"nvg"})", "#080000"}, {R"({"theme":"day"})", "#e9eef3"},
        {std::nullopt, "#090d15"},         {R"({"theme":"sepia"})", "#090d15"},
        {R"({"theme":42})", "#090d15"},    {R"(["nvg"])", "#090d15"},
        {"not json", "#090d15"},           {R"({"theme":"backgrounds"})", "#090d15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved.value_or("(none)"));
        EXPECT_EQ(first_frame_colour(c.saved, kList), c.colour);
    }
}

TEST(FirstFrameColour, NoneWhenTheListCannotSay) {
    const char* lists[] = {
        "",
        "[]",
        R"({"default":"night"})",
        R"({"default":"night","backgrounds":{"night":"red"}})",
        R"({"default":"night","backgrounds":{"night":"#09';x"}})",
        R"({"backgrounds":{"night":"#090d15"}})",
    };
    for (const auto* list : lists) {
        SCOPED_TRACE(list);
        EXPECT_EQ(first_frame_colour(std::string(R"({"theme":"nvg"})"), list), std::nullopt);
    }
}

}  // namespace
}  // namespace quilmora
