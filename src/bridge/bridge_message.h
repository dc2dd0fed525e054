#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "bridge/command_table.h"

namespace quilmora {

// One call from the page: {"cmd": name, "args": {…}}, with an "id" where the transport matches
// answers to calls itself.
struct BridgeRequest {
    std::string command;
    nlohmann::json args;
    nlohmann::json id;  // null when absent
};

// Reads what the page posted; the error text when it is not a call at all.
std::variant<BridgeRequest, std::string> parse_bridge_message(const std::string& json_text);

// The answer to a call tagged `id`: {"id", "ok": true, "value"} or {"id", "ok": false, "error"}.
nlohmann::ordered_json reply_message(const nlohmann::json& id, const CommandReply& reply);

}  // namespace quilmora
