#include <gtest/gtest.h>

#include "bridge/core_commands.h"

namespace quilmora {
namespace {

using nlohmann::json;

TEST(CoreCommands, SetSimSourceMapsNamesExactly) {
    const struct {
        const char* name;
        SimSource expected;
    } cases[] = {
        {"msfs", SimSource::msfs},  {"xplane", SimSource::xplane}, {"mock", SimSource::mock},
        {"none", SimSource::mock},  {"", SimSource::mock},         {"XPlane", SimSource::mock},
        {"msfs ", SimSource::mock},
    };
    for (const auto& c : cases) {
        auto control = std::make_shared<SimControl>();
        control->select(SimSource::none);
        CommandTable table;
        add_core_commands(table, control, true);
        const auto reply = table.call("set_sim_source", json{{"source", c.name}});
        EXPECT_TRUE(reply.ok) << c.name;
        EXPECT_TRUE(reply.value.is_null()) << c.name;
        EXPECT_EQ(control->selected(), c.expected) << c.name;
    }
}

TEST(CoreCommands, RefusesBadArgumentsWithoutChangingAnything) {
    const struct {
        const char* name;
        const char* command;
        json args;
    } cases[] = {
        {"missing source", "set_sim_source", json::object()},
        {"number source", "set_sim_source", json{{"source", 1}}},
        {"null source", "set_sim_source", json{{"source", nullptr}}},
        {"array arguments", "set_sim_source", json::array({"xplane"})},
        {"unknown command", "set_sim_sources", json{{"source", "xplane"}}},
    };
    for (const auto& c : cases) {
        auto control = std::make_shared<SimControl>();
        control->select(SimSource::msfs);
        CommandTable table;
        add_core_commands(table, control, true);
        const auto reply = table.call(c.command, c.args);
        EXPECT_FALSE(reply.ok) << c.name;
        EXPECT_FALSE(reply.error.empty()) << c.name;
        EXPECT_EQ(control->selected(), SimSource::msfs) << c.name;
    }
}

TEST(CoreCommands, UpdatesEnabledFollowsTheBuildSetting) {
    for (const bool enabled : {true, false}) {
        CommandTable table;
        add_core_commands(table, std::make_shared<SimControl>(), enabled);
        const auto reply = table.call("updates_enabled", json::object());
        ASSERT_TRUE(reply.ok);
        EXPECT_EQ(reply.value, enabled);
    }
}

}  // namespace
}  // namespace quilmora
