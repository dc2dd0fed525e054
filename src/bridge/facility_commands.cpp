#include "bridge/facility_commands.h"

#include <utility>

#include "desktop/url_policy.h"
#include "storage/stored_documents.h"

namespace quilmora {

namespace {

CommandReply done_or(const std::optional<std::string>& error) {
    return error ? CommandReply::failure(*error) : CommandReply::success();
}

void add_window_commands(CommandTable& table, HostFacilities& facilities, std::string version) {
    table.add("set_always_on_top", [&facilities](const nlohmann::json& args) {
        const auto value = bool_arg(args, "value");
        if (!value) return bad_argument("set_always_on_top", "value", "boolean");
        facilities.set_always_on_top(*value);
        return CommandReply::success();
    });
    table.add("app_version", [version = std::move(version)](const nlohmann::json&) {
        return CommandReply::success(version);
    });
}

void add_log_command(CommandTable& table, HostFacilities& facilities) {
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
            return CommandReply::failure("open_url: only http, https, mailto and tel addresses");
        }
        return done_or(facilities.open_url(*url));
    });
}

void add_process_commands(CommandTable& table, HostFacilities& facilities) {
    table.add(
        "storage_write",
        [&facilities](const nlohmann::json& args) {
            const auto key = string_arg(args, "key");
            if (!key) return bad_argument("storage_write", "key", "string");
            // The key picks a file name, so only the known documents are accepted.
            if (!stored_file_name(*key)) {
                return CommandReply::failure("storage_write: unknown key \"" + *key + "\"");
            }
            const auto text = string_arg(args, "text");
            if (!text) return bad_argument("storage_write", "text", "string");
            return done_or(facilities.write_stored(*key, *text));
        },
        CommandThread::background);
    table.add(
        "storage_set_aside",
        [&facilities](const nlohmann::json& args) {
            const auto key = string_arg(args, "key");
            if (!key) return bad_argument("storage_set_aside", "key", "string");
            if (!stored_file_name(*key)) {
                return CommandReply::failure("storage_set_aside: unknown key \"" + *key + "\"");
            }
            const auto text = string_arg(args, "text");
            if (!text) return bad_argument("storage_set_aside", "text", "string");
            auto kept = facilities.set_aside_stored(*key, *text);
            if (auto* error = std::get_if<std::string>(&kept)) return CommandReply::failure(*error);
            return CommandReply::success(
                {{"copy", std::get<std::filesystem::path>(kept).string()}});
        },
        CommandThread::background);
    table.add(
        "restart", [&facilities](const nlohmann::json&) { return done_or(facilities.restart()); },
        CommandThread::background);
}

}  // namespace

void add_facility_commands(CommandTable& table, HostFacilities& facilities, std::string version) {
    add_window_commands(table, facilities, std::move(version));
    add_log_command(table, facilities);
    add_opener_command(table, facilities);
    add_process_commands(table, facilities);
}

}  // namespace quilmora
