#include "bridge/bridge_message.h"

#include "base/json_input.h"

namespace quilmora {

std::variant<BridgeRequest, std::string> parse_bridge_message(const std::string& json_text) {
    auto parsed = parse_outside_json(json_text);
    if (const auto* refused = std::get_if<std::string>(&parsed)) {
        return "a call is refused: " + *refused;
    }
    const auto& message = std::get<nlohmann::json>(parsed);
    if (!message.is_object()) {
        return std::string("a call must be an object {cmd, args}");
    }
    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) {
        return std::string("\"cmd\" must be a string");
    }
    // No arguments at all is the same as an empty object; anything else goes to the table as is.
    const auto args = message.find("args");
    const bool absent = args == message.end() || args->is_null();
    return BridgeRequest{command->get<std::string>(), absent ? nlohmann::json::object() : *args,
                         message.value("id", nlohmann::json())};
}

nlohmann::ordered_json reply_message(const nlohmann::json& id, const CommandReply& reply) {
    nlohmann::ordered_json message;
    message["id"] = id;
    message["ok"] = reply.ok();
    if (reply.ok()) {
        message["value"] = reply.value();
    } else {
        message["error"] = reply.error();
    }
    return message;
}

}  // namespace quilmora
