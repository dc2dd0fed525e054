/*
 * Exercises commands that add_core_commands() registers, calling them by name through a
 * CommandTable and reading the effect back from the SimControl they were given. Each looped case
 * builds a fresh control and table, so no selection or address carries over to the next. The
 * address test passes in a fake host lookup and so needs no network. Besides values and errors, it
 * checks which thread the command asks for.
 */
#include <gtest/gtest.h>

#include "bridge/core_commands.h"

namespace quilmora {
namespace {

using nlohmann::json;

TEST(CoreCommands, SetSimSourceMapsNamesExactly) {
    // Only the exact lower-case names match. The other strings here, even "none" or "msfs " with a
    // trailing space, still succeed and select mock.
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
        // Start from none, which no case expects, so a result of mock proves that the command
        // wrote it.
        control->select(SimSource::none);
        CommandTable table;
        add_core_commands(table, control, true);
        const auto reply = table.call("set_sim_source", json{{"source", c.name}});
        EXPECT_TRUE(reply.ok()) << c.name;
        EXPECT_TRUE(reply.value().is_null()) << c.name;
        EXPECT_EQ(control->selected(), c.expected) << c.name;
    }
}

TEST(CoreCommands, RefusesBadArgumentsWithoutChangingAnything) {
    // Unlike an unknown name, a source that is missing or not a string is an error and does not
    // fall back to mock.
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
        // The start value is neither the requested xplane nor the fallback mock, so a change to
        // either would show.
        control->select(SimSource::msfs);
        CommandTable table;
        add_core_commands(table, control, true);
        const auto reply = table.call(c.command, c.args);
        EXPECT_FALSE(reply.ok()) << c.name;
        EXPECT_FALSE(reply.error().empty()) << c.name;
        EXPECT_EQ(control->selected(), SimSource::msfs) << c.name;
    }
}

// Names resolve through a fake: "sim-pc" is known, "nowhere" is not.
std::optional<std::string> fake_lookup(const std::string& host) {
    if (host == "sim-pc") return "192.168.1.20";
    if (host == "nowhere") return std::nullopt;
    return host;
}

TEST(CoreCommands, SetSimAddressStoresAValidAddressAndRefusesTheRest) {
    const struct {
        const char* source;
        const char* address;
        const char* stored;  // nullptr when refused
    } cases[] = {
        {"xplane", "127.0.0.2:49010", "127.0.0.2:49010"},
        {"xplane", "sim-pc", "192.168.1.20:49000"},
        {"xplane", "[::1]", "[::1]:49000"},
        {"msfs", "sim-pc:500", "192.168.1.20:500"},
        {"msfs", "192.168.1.20", nullptr},  // SimConnect has no default port
        {"msfs", "nowhere:500", nullptr},
        {"msfs", "sim pc:500", nullptr},
        {"xplane", "host:70000", nullptr},
        {"mock", "127.0.0.1:500", nullptr},
        {"XPlane", "127.0.0.1:500", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.address);
        auto control = std::make_shared<SimControl>();
        CommandTable table;
        add_core_commands(table, control, false, fake_lookup);
        const auto reply =
            table.call("set_sim_address", json{{"source", c.source}, {"address", c.address}});
        EXPECT_EQ(reply.ok(), c.stored != nullptr) << reply.error();
        const auto stored = control->address(source_from_name(c.source));
        // The word "nothing" stands for no address on both sides, which keeps a null stored
        // pointer out of the string comparison.
        EXPECT_EQ(stored ? stored->text() : "nothing", c.stored ? c.stored : "nothing");
        EXPECT_EQ(reply.error().empty(), c.stored != nullptr);
    }
    auto control = std::make_shared<SimControl>();
    CommandTable cleared;
    add_core_commands(cleared, control, false, fake_lookup);
    // Set an address first, so that clearing has something to remove.
    cleared.call("set_sim_address", json{{"source", "msfs"}, {"address", "sim-pc:500"}});
    EXPECT_TRUE(cleared.call("set_sim_address", json{{"source", "msfs"}, {"address", ""}}).ok());
    EXPECT_EQ(control->address(SimSource::msfs), std::nullopt) << "an empty address clears it";
    // A name the table does not hold is reported as caller. Once registered, the command asks for
    // the lookup thread, since resolving a host name can block.
    EXPECT_EQ(CommandTable().thread_of("set_sim_address"), CommandThread::caller);
    CommandTable table;
    add_core_commands(table, std::make_shared<SimControl>(), false, fake_lookup);
    EXPECT_EQ(table.thread_of("set_sim_address"), CommandThread::lookup);
}

TEST(CoreCommands, UpdatesEnabledFollowsTheBuildSetting) {
    for (const bool enabled : {true, false}) {
        CommandTable table;
        add_core_commands(table, std::make_shared<SimControl>(), enabled);
        const auto reply = table.call("updates_enabled", json::object());
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(reply.value(), enabled);
    }
}

}  // namespace
}  // namespace quilmora
