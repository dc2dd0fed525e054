/*
 * Checks how an aircraft's name is read from floats that carry one byte each, and how the identity
 * is written as JSON. The JSON is compared as whole text, so the order of its keys counts too.
 */
#include "sim/aircraft_identity.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quilmora {
namespace {

struct BytesCase {
    const char* name;
    std::vector<float> bytes;
    std::string text;
};

class TextFromBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(TextFromBytesTest, GivesTheText) {
    EXPECT_EQ(text_from_bytes(GetParam().bytes), GetParam().text);
}

// NaN compares false with both ends of a range, so a test for "too small or too large" alone would
// let it through.
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();

// A zero ends the text, but a value that is no byte is skipped: 'A', -1, 256, 66.5, NaN, 'B' gives
// "AB". The names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextFromBytesTest,
    ::testing::Values(BytesCase{"ZeroEndsIt", {'B', '7', '3', '8', 0, 'X', 0}, "B738"},
                      BytesCase{"FullLengthWithoutZero", {'B', '7', '3', '8'}, "B738"},
                      BytesCase{"Empty", {}, ""}, BytesCase{"LeadingZero", {0, 'B', '7'}, ""},
                      BytesCase{"Utf8KeptAsItIs", {'A', 0xC3, 0xA9, 0}, "A\xC3\xA9"},
                      BytesCase{"NotAByteDropped", {'A', -1, 256, 66.5f, kFloatNaN, 'B'}, "AB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AircraftIdentityJson, NamesTheSourceAndNullsWhatIsUnknown) {
    EXPECT_EQ(to_json(SimSource::xplane, AircraftIdentity{"B738", "Boeing 737-800X"}).dump(),
              R"({"source":"xplane","icao":"B738","title":"Boeing 737-800X"})");
    EXPECT_EQ(to_json(SimSource::msfs, AircraftIdentity{std::nullopt, "Cub"}).dump(),
              R"({"source":"msfs","icao":null,"title":"Cub"})");
    EXPECT_EQ(to_json(SimSource::mock, std::nullopt).dump(),
              R"({"source":"mock","icao":null,"title":null})");
}

}  // namespace
}  // namespace quilmora
