#include "storage/document_merge.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

struct MergeCase {
    const char* what;
    const char* base;
    const char* mine;
    const char* current;  // nullptr: nothing stored
    const char* expected;
};

TEST(DocumentMerge, LaysOneScreensChangeOverTheStoredDocument) {
    const MergeCase cases[] = {
        {"two screens tick different items: both ticks stay", R"({"manualChecks":{}})",
         R"({"manualChecks":{"a":{"value":true,"base":false}}})",
         R"({"manualChecks":{"b":{"value":true,"base":false}}})",
         R"({"manualChecks":{"a":{"value":true,"base":false},"b":{"value":true,"base":false}}})"},
        {"an untick on one screen removes only that tick",
         R"({"manualChecks":{"a":{"value":true,"base":false}}})", R"({"manualChecks":{}})",
         R"({"manualChecks":{"a":{"value":true,"base":false},"b":{"value":true,"base":false}}})",
         R"({"manualChecks":{"b":{"value":true,"base":false}}})"},
        {"an unchanged member keeps the other screen's phase",
         R"({"selectedPhaseId":"p1","selectedAircraftId":"c1"})",
         R"({"selectedPhaseId":"p1","selectedAircraftId":"c2"})",
         R"({"selectedPhaseId":"p2","selectedAircraftId":"c1"})",
         R"({"selectedAircraftId":"c2","selectedPhaseId":"p2"})"},
        {"both changed the same member: the later write wins", R"({"selectedPhaseId":"p1"})",
         R"({"selectedPhaseId":"p3"})", R"({"selectedPhaseId":"p2"})",
         R"({"selectedPhaseId":"p3"})"},
        {"lists are replaced whole", R"({"customAircraft":[1]})", R"({"customAircraft":[1,2]})",
         R"({"customAircraft":[3]})", R"({"customAircraft":[1,2]})"},
        {"a screen that changed nothing writes nothing over the stored document",
         R"({"hiddenDefaults":[]})", R"({"hiddenDefaults":[]})", R"({"hiddenDefaults":["x"]})",
         R"({"hiddenDefaults":["x"]})"},
        {"no base and nothing stored: the screen's document", "", R"({"a":1})", nullptr,
         R"({"a":1})"},
        {"no base: the stored members the screen does not have stay", "", R"({"a":1})",
         R"({"b":2})", R"({"a":1,"b":2})"},
        {"what is stored but unreadable is replaced", R"({})", R"({"a":1})", "{broken",
         R"({"a":1})"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto current = row.current ? std::optional<std::string>(row.current) : std::nullopt;
        const auto merged = merge_document_texts(row.base, row.mine, current);
        ASSERT_TRUE(std::holds_alternative<nlohmann::json>(merged));
        EXPECT_EQ(std::get<nlohmann::json>(merged), nlohmann::json::parse(row.expected));
    }
}

TEST(DocumentMerge, RefusesTextsThatAreNotJson) {
    EXPECT_EQ(std::get<std::string>(merge_document_texts("{", "{}", std::nullopt))
                  .rfind("the base is not JSON", 0),
              0u);
    EXPECT_EQ(std::get<std::string>(merge_document_texts("{}", "[", std::nullopt))
                  .rfind("the text is not JSON", 0),
              0u);
}

}  // namespace
}  // namespace quilmora
