/*
 * Fills the command table with what the page may ask of the desktop, each name bound to a lambda
 * that calls the HostFacilities or answers from a kept value. A wrong argument is answered before
 * the host is touched, so a refused command changes nothing. The lambdas keep a reference to the
 * facilities, which must therefore outlive the commands in the table. The storage commands are
 * added last, by their own function, which alone is handed the event sink.
 */
#include "bridge/facility_commands.h"

#include <utility>

#include "bridge/storage_commands.h"
#include "desktop/url_policy.h"

namespace quilmora {

namespace {

// The desktop's window and programs are its own window's to direct: a second screen opens its
// links in its own browser and has no window of the desktop's to pin, fade or restart.
void add_window_commands(CommandTable& table, HostFacilities& facilities, std::string version) {
    table.add("set_always_on_top", [&facilities](const nlohmann::json& args) {
        const auto value = bool_arg(args, "value");
        // An empty optional means no usable boolean came, which differs from a given false:
        // {"value": false} passes this check and turns the setting off.
        if (!value) return bad_argument("set_always_on_top", "value", "boolean");
        facilities.set_always_on_top(*value);
        return CommandReply::success();
    });
    // The lambda owns the version text, since the parameter is gone by the time the page asks.
    table.add("app_version", [version = std::move(version)](const nlohmann::json&) {
        return CommandReply::success(version);
    });
    table.add("set_see_through", [&facilities](const nlohmann::json& args) {
        const auto value = bool_arg(args, "value");
        if (!value) return bad_argument("set_see_through", "value", "boolean");
        facilities.set_see_through(*value);
        return CommandReply::success();
    });
    table.add("set_dark_preference", [&facilities](const nlohmann::json& args) {
        const auto value = bool_arg(args, "value");
        if (!value) return bad_argument("set_dark_preference", "value", "boolean");
        facilities.set_dark_preference(*value);
        return CommandReply::success();
    });
    table.add("main_view_shown", [&facilities](const nlohmann::json&) {
        facilities.main_view_shown();
        return CommandReply::success();
    });
}

void add_log_command(CommandTable& table, HostFacilities& facilities) {
    // The checks run in the order level type, level name, message, location, and the first that
    // fails is the one told. Nothing is logged until all have passed.
    table.add("log", [&facilities](const nlohmann::json& args) {
        const auto level_name = string_arg(args, "level");
        if (!level_name) return bad_argument("log", "level", "string");
        const auto level = log_level_from_name(*level_name);
        if (!level) return CommandReply::failure("log: unknown level \"" + *level_name + "\"");
        const auto message = string_arg(args, "message");
        if (!message) return bad_argument("log", "message", "string");
        // The location is optional, but when given it must be text.
        std::string location;
        if (args.contains("location")) {
            const auto given = string_arg(args, "location");
            if (!given) return bad_argument("log", "location", "string");
            location = *given;
        }
        facilities.log(*level, *message, location);
        return CommandReply::success();
    });
}

void add_opener_command(CommandTable& table, HostFacilities& facilities) {
    table.add("open_url", [&facilities](const nlohmann::json& args) {
        const auto url = string_arg(args, "url");
        if (!url) return bad_argument("open_url", "url", "string");
        // Only addresses a browser, mail or phone program handles; never files or programs.
        if (!is_openable_url(*url)) {
            // The refusal takes its list of schemes from the URL policy, so there is no second
            // list here to keep in step.
            return CommandReply::failure("open_url: only " + openable_schemes_text() +
                                         " addresses");
        }
        // Opening can fail in the host, so its Status becomes the answer; the setters above return
        // nothing and are answered with success.
        return reply_of(facilities.open_url(*url));
    });
}

void add_process_commands(CommandTable& table, HostFacilities& facilities) {
    // Needs the background thread: on another one it could overtake storage writes still waiting
    // in the queue.
    table.add(
        "restart", [&facilities](const nlohmann::json&) { return reply_of(facilities.restart()); },
        CommandThread::background);
}

}  // namespace

void add_facility_commands(CommandTable& table, HostFacilities& facilities, std::string version,
                           std::shared_ptr<EventSink> events) {
    add_window_commands(table, facilities, std::move(version));
    add_log_command(table, facilities);
    add_opener_command(table, facilities);
    add_process_commands(table, facilities);
    add_storage_commands(table, facilities, std::move(events));
}

}  // namespace quilmora
