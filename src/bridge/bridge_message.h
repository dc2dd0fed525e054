#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace quilmora {

// One call from the page: {"cmd": name, "args": {…}}.
struct BridgeRequest {
    std::string command;
    nlohmann::json args;
};

// Reads what the page posted; the error text when it is not a call at all.
std::variant<BridgeRequest, std::string> parse_bridge_message(const std::string& json_text);

}  // namespace quilmora
