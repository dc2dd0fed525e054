#include "bridge/command_table.h"

#include <exception>

namespace quilmora {

void CommandTable::add(std::string name, CommandHandler handler, CommandThread thread) {
    handlers_.insert_or_assign(std::move(name), Entry{std::move(handler), thread});
}

CommandThread CommandTable::thread_of(std::string_view name) const {
    const auto found = handlers_.find(name);
    return found == handlers_.end() ? CommandThread::caller : found->second.thread;
}

namespace {

CommandReply unknown_command(std::string_view name) {
    return CommandReply::failure("unknown command \"" + std::string(name) + "\"");
}

CommandReply run_handler(std::string_view name, const CommandHandler& handler,
                         const nlohmann::json& args) {
    if (!args.is_object()) return CommandReply::failure("arguments must be a JSON object");
    // Every call must be answered: a handler that throws is answered with its reason.
    try {
        return handler(args);
    } catch (const std::exception& error) {
        return CommandReply::failure(std::string(name) + " failed: " + error.what());
    }
}

}  // namespace

CommandReply CommandTable::call(std::string_view name, const nlohmann::json& args) const {
    const auto found = handlers_.find(name);
    if (found == handlers_.end()) return unknown_command(name);
    return run_handler(name, found->second.handler, args);
}

std::optional<CommandReply> CommandTable::refusal(CallerRole role, std::string_view name,
                                                  const nlohmann::json& args) const {
    if (!handlers_.contains(name)) return unknown_command(name);
    if (auto why = roles_->refusal(role, name, args)) return CommandReply::failure(std::move(*why));
    return std::nullopt;
}

CommandReply CommandTable::call(CallerRole role, std::string_view name,
                                const nlohmann::json& args) const {
    if (auto refused = refusal(role, name, args)) return *refused;
    return call(name, args);
}

std::function<CommandReply()> CommandTable::bind(CallerRole role, std::string_view name,
                                                 nlohmann::json args) const {
    if (auto refused = refusal(role, name, args)) return [reply = *refused] { return reply; };
    return [name = std::string(name), handler = handlers_.find(name)->second.handler,
            args = std::move(args)] { return run_handler(name, handler, args); };
}

std::optional<std::string> string_arg(const nlohmann::json& args, std::string_view name) {
    const auto found = args.find(name);
    if (found == args.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> bool_arg(const nlohmann::json& args, std::string_view name) {
    const auto found = args.find(name);
    if (found == args.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

CommandReply bad_argument(std::string_view command, std::string_view name, std::string_view type) {
    return CommandReply::failure(std::string(command) + ": argument \"" + std::string(name) +
                                 "\" must be a " + std::string(type));
}

}  // namespace quilmora
