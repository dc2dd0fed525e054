/*
 * Checks who may call what by comparing a hand-kept table of expected permissions with the role
 * table from caller_roles(). That table is asked through refusal(), which gives nothing for an
 * allowed call and a text for a refused one, and through hears() for events. The first test
 * crosses the listed commands with the roles, and the next two probe arguments, an unknown command
 * and events. The last one goes through CommandTable, to show that a refusal there keeps the
 * handler from running.
 */
#include "bridge/caller_roles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bridge/command_table.h"

namespace quilmora {
namespace {

using nlohmann::json;

// What each role may call: y for yes, n for no, m for the merged shared flight only.
struct Row {
    const char* command;
    char window, main_window, second_screen, terminal;
};

// One row per command, compared by name with the role table. Only storage_write from a second
// screen depends on the arguments; the other entries are a plain yes or no.
constexpr Row kRoles[] = {
    {"app_version", 'y', 'y', 'y', 'y'},
    {"updates_enabled", 'y', 'y', 'y', 'y'},
    {"shared_documents", 'y', 'y', 'y', 'y'},
    {"storage_write", 'y', 'y', 'm', 'y'},
    {"stored_documents", 'y', 'y', 'n', 'y'},
    {"storage_set_aside", 'y', 'y', 'n', 'y'},
    {"log", 'y', 'y', 'n', 'y'},
    {"set_sim_source", 'y', 'y', 'n', 'y'},
    {"set_sim_address", 'y', 'y', 'n', 'y'},
    {"watch_state", 'y', 'y', 'n', 'y'},
    {"watch_variables", 'y', 'y', 'n', 'y'},
    {"set_always_on_top", 'y', 'y', 'n', 'y'},
    {"set_see_through", 'y', 'y', 'n', 'y'},
    {"set_dark_preference", 'y', 'y', 'n', 'y'},
    {"set_window_opacity", 'y', 'y', 'n', 'y'},
    {"main_view_shown", 'y', 'y', 'n', 'y'},
    {"open_url", 'y', 'y', 'n', 'y'},
    {"restart", 'y', 'y', 'n', 'y'},
    {"set_controls", 'y', 'y', 'n', 'y'},
    {"start_control_capture", 'y', 'y', 'n', 'y'},
    {"stop_control_capture", 'y', 'y', 'n', 'y'},
    {"update_check", 'y', 'y', 'n', 'y'},
    {"update_install", 'y', 'y', 'n', 'y'},
    {"update_close", 'y', 'y', 'n', 'y'},
    {"update_manual_url", 'y', 'y', 'n', 'y'},
    {"second_screen_start", 'y', 'y', 'n', 'y'},
    {"second_screen_stop", 'y', 'y', 'n', 'y'},
    {"second_screen_status", 'y', 'y', 'n', 'y'},
    {"pair_device", 'y', 'y', 'n', 'y'},
    {"paired_devices", 'y', 'y', 'n', 'y'},
    {"revoke_device", 'y', 'y', 'n', 'y'},
    {"rename_device", 'y', 'y', 'n', 'y'},
};

char expected(const Row& row, CallerRole role) {
    switch (role) {
        case CallerRole::window:
            return row.window;
        case CallerRole::main_window:
            return row.main_window;
        case CallerRole::second_screen:
            return row.second_screen;
        case CallerRole::terminal:
            return row.terminal;
    }
    // Reached only by a role without a case above. The result is neither 'y' nor 'n', so the test
    // would expect such a role to behave like 'm'.
    return '?';
}

// Arguments a second screen may write with. Both text and base are strings that hold JSON, not
// nested objects.
const json kFlightWrite{{"key", "fdc:checklist"}, {"text", "{}"}, {"base", "{}"}};

TEST(CallerRoles, EachCommandByEachRole) {
    const auto& roles = caller_roles();
    std::set<std::string> listed;
    for (const auto& [name, _] : roles.commands()) listed.insert(name);
    std::set<std::string> tabled;
    for (const auto& row : kRoles) tabled.insert(row.command);
    // Equality works both ways: a new command without a row fails, and so does a row whose command
    // is gone.
    EXPECT_EQ(listed, tabled) << "every command the core has must be placed in this table";

    for (const auto& row : kRoles) {
        for (const auto role : kEveryCallerRole) {
            const char want = expected(row, role);
            // Two probes tell the three letters apart. For storage_write by a second screen the
            // empty object is refused and the flight write passes, which is 'm'; "log" by the same
            // role is refused both times, which is 'n'.
            const bool plain = !roles.refusal(role, row.command, json::object());
            const bool flight = !roles.refusal(role, row.command, kFlightWrite);
            EXPECT_EQ(plain, want == 'y') << row.command << " by " << caller_role_name(role);
            EXPECT_EQ(flight, want != 'n') << row.command << " by " << caller_role_name(role);
        }
    }
}

TEST(CallerRoles, ASecondScreenWritesOnlyTheSharedFlightMergedAgainstItsBase) {
    const auto& roles = caller_roles();
    // Each refused case departs from kFlightWrite in one point: no base, a base that is a number,
    // another key, or a key that is not a string.
    const struct {
        json args;
        bool allowed;
    } cases[] = {
        {kFlightWrite, true},
        {{{"key", "fdc:checklist"}, {"text", "{}"}}, false},  // would replace the whole flight
        {{{"key", "fdc:checklist"}, {"text", "{}"}, {"base", 1}}, false},
        {{{"key", "fdc:settings"}, {"text", "{}"}, {"base", "{}"}}, false},
        {{{"key", "fdc:theme"}, {"text", "{}"}, {"base", "{}"}}, false},
        {{{"key", 7}, {"text", "{}"}, {"base", "{}"}}, false},
    };
    for (const auto& [args, allowed] : cases) {
        const auto refusal = roles.refusal(CallerRole::second_screen, "storage_write", args);
        EXPECT_EQ(!refusal, allowed) << args;
        if (refusal) {
            EXPECT_NE(refusal->find("a second screen"), std::string::npos) << *refusal;
        }
    }
}

TEST(CallerRoles, UnlistedCommandsAreNobodysAndPrivateEventsStayWithThePilot) {
    const auto& roles = caller_roles();
    for (const auto role : kEveryCallerRole) {
        EXPECT_TRUE(roles.refusal(role, "format_disk", json::object())) << caller_role_name(role);
        EXPECT_TRUE(roles.hears(role, "aircraft-state"));
        EXPECT_TRUE(roles.hears(role, "document-changed"));
        EXPECT_EQ(roles.hears(role, "devices-changed"), role != CallerRole::second_screen);
    }
}

TEST(CallerRoles, TheTableAnswersARefusedCallWithoutRunningIt) {
    int runs = 0;
    CommandTable table;
    table.add("set_sim_source", [&](const json&) {
        ++runs;
        return CommandReply::success();
    });
    const json args{{"source", "mock"}};
    const auto refused = table.call(CallerRole::second_screen, "set_sim_source", args);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "set_sim_source: not for a second screen");
    // For a refused role bind() still hands back something to call, and the refusal comes out as
    // its reply.
    EXPECT_FALSE(table.bind(CallerRole::second_screen, "set_sim_source", args)().ok());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(table.call(CallerRole::window, "set_sim_source", args).ok());
    EXPECT_TRUE(table.bind(CallerRole::terminal, "set_sim_source", args)().ok());
    // One run comes from the window's call() and one from the terminal's bind(); the two refused
    // attempts added none.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(table.call(CallerRole::window, "nothing_of_ours", args).error(),
              "unknown command \"nothing_of_ours\"");
}

}  // namespace
}  // namespace quilmora
