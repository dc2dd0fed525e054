#include "sim/state_watch.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

using json = nlohmann::ordered_json;

TEST(StateWatch, NoticesOnlyWhatCanMoveATick) {
    const StateWatch watch(
        {{"altitude.msl", {1000.0}}, {"flaps.position", {0.0, 10.0}}, {"gear.down", {}}});
    const struct {
        const char* name;
        json before;
        json after;
        bool noticeable;
    } cases[] = {
        {"climbing below the number", {{"altitude.msl", 500.0}}, {{"altitude.msl", 990.0}}, false},
        {"climbing through it", {{"altitude.msl", 990.0}}, {{"altitude.msl", 1001.0}}, true},
        {"reaching it exactly", {{"altitude.msl", 990.0}}, {{"altitude.msl", 1000}}, true},
        {"flaps within the range", {{"flaps.position", 2.0}}, {{"flaps.position", 9.5}}, false},
        {"flaps leaving it", {{"flaps.position", 9.5}}, {{"flaps.position", 10.5}}, true},
        {"a boolean flipping", {{"gear.down", true}}, {{"gear.down", false}}, true},
        {"a variable appearing", json::object(), {{"gear.down", false}}, true},
        {"a number turning NaN", {{"altitude.msl", 5.0}}, {{"altitude.msl", nullptr}}, true},
        {"NaN staying NaN", {{"altitude.msl", nullptr}}, {{"altitude.msl", nullptr}}, false},
        {"an unwatched variable", {{"speed.ias", 80.0}}, {{"speed.ias", 120.0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watch.noticeable(c.before, c.after), c.noticeable);
    }
}

TEST(StateWatch, ReadsOnlyAMapOfFiniteNumberLists) {
    EXPECT_TRUE(StateWatch::from_json(nlohmann::json::parse(R"({"a":[1,2.5],"b":[]})")));
    for (const char* text : {R"([])", R"({"a":1})", R"({"a":["1"]})", R"({"a":[null]})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StateWatch::from_json(nlohmann::json::parse(text)));
    }
}

}  // namespace
}  // namespace quilmora
