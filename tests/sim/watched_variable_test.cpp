#include "sim/watched_variable.h"

#include <gtest/gtest.h>

namespace quilmora {
namespace {

TEST(MsfsVariableAddress, SplitsTheNameFromTheUnitAtTheFirstBar) {
    const struct {
        const char* address;
        const char* name;
        const char* unit;
    } cases[] = {
        {"FUEL TANK LEFT MAIN QUANTITY|gallons", "FUEL TANK LEFT MAIN QUANTITY", "gallons"},
        {"GENERAL ENG RPM:1|rpm", "GENERAL ENG RPM:1", "rpm"},
        {"GENERAL ENG RPM:2", "GENERAL ENG RPM:2", "Number"},
        {"L:A32NX_ELEC_AC_1_BUS_IS_POWERED|Bool", "L:A32NX_ELEC_AC_1_BUS_IS_POWERED", "Bool"},
        {"L:XMLVAR_Baro1_Mode", "L:XMLVAR_Baro1_Mode", "Number"},
        {"PLANE ALTITUDE|", "PLANE ALTITUDE", "Number"},
        {"A|b|c", "A", "b|c"},
        {" SPACED | feet ", " SPACED ", " feet "},
    };
    for (const auto& c : cases) {
        const auto split = msfs_variable_address(c.address);
        EXPECT_EQ(split.name, c.name) << c.address;
        EXPECT_EQ(split.unit, c.unit) << c.address;
    }
}

TEST(WatchedVariables, AreReadInOrderWithTheAddressesGiven) {
    const auto parsed = watched_variables_from_json(nlohmann::json::parse(R"({"variables":[
        {"key":"fuel.left","xplane":"sim/flightmodel/weight/m_fuel[0]","msfs":"FUEL LEFT|kg"},
        {"key":"apu_On-1","msfs":"L:APU_ON","label":"APU"},
        {"key":"x","xplane":" ~"}]})"));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const WatchedVariables expected = {
        {"fuel.left", "sim/flightmodel/weight/m_fuel[0]", "FUEL LEFT|kg"},
        {"apu_On-1", std::nullopt, "L:APU_ON"},
        {"x", " ~", std::nullopt},
    };
    EXPECT_EQ(parsed.value(), expected);
    EXPECT_TRUE(watched_variables_from_json({{"variables", nlohmann::json::array()}}).ok());
}

TEST(VariableProblemJson, CarriesKeySourceAndProblem) {
    EXPECT_EQ(to_json(VariableProblem{"apu", "msfs", "unknown variable"}).dump(),
              R"({"key":"apu","source":"msfs","problem":"unknown variable"})");
}

}  // namespace
}  // namespace quilmora
