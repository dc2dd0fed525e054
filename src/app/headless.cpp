/*
 * Speaks the command table's protocol as JSON lines over plain streams. `serve_command_lines`
 * reads a line, has it answered and writes the reply before reading the next, while events may be
 * published between replies from other threads through the same writer.
 */
#include "app/headless.h"

#include <variant>

#include "base/json_input.h"
#include "bridge/bridge_message.h"

namespace quilmora {

void JsonLineWriter::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    nlohmann::ordered_json line;
    line["event"] = std::string(event);
    line["payload"] = payload;
    write(line);
}

void JsonLineWriter::write(const nlohmann::ordered_json& line) {
    // Serialised before the lock is taken, so the mutex covers only the output, and a text that
    // cannot be dumped leaves no partial line.
    const std::string text = line.dump();
    std::lock_guard lock(mutex_);
    out_ << text << '\n' << std::flush;
}

nlohmann::ordered_json answer_command_line(const CommandTable& table, const std::string& line) {
    auto parsed = parse_outside_json(line);
    if (const auto* refused = std::get_if<std::string>(&parsed)) {
        // The id is null here because an unparsed line has none to echo.
        return reply_message(
            nullptr, CommandReply::failure("a command line must be a JSON object: " + *refused));
    }
    const auto& request = std::get<nlohmann::json>(parsed);
    if (!request.is_object()) {
        return reply_message(nullptr,
                             CommandReply::failure("a command line must be a JSON object"));
    }
    const nlohmann::json id = request.value("id", nlohmann::json());
    const auto command = request.find("command");
    if (command == request.end() || !command->is_string()) {
        return reply_message(id, CommandReply::failure("\"command\" must be a string"));
    }
    const auto args = request.find("args");
    // Missing args become an empty object; a value of another type is passed on for the command to
    // judge.
    const nlohmann::json arguments = args == request.end() ? nlohmann::json::object() : *args;
    return reply_message(id,
                         table.call(CallerRole::terminal, command->get<std::string>(), arguments));
}

void serve_command_lines(const CommandTable& table, std::istream& in, JsonLineWriter& out) {
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines get no reply; the "\r" covers an empty line with a Windows ending.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out.write(answer_command_line(table, line));
    }
}

}  // namespace quilmora
