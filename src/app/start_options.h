#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/command_table.h"

namespace quilmora {

// Where `--serve` listens: an address literal and a port (0: any free one).
struct ServeAddress {
    std::string host;
    std::uint16_t port = 0;
};

struct StartOptions {
    bool help = false;
    bool headless = false;
    bool automation = false;
    // ("msfs" | "xplane", address text) in the order given.
    std::vector<std::pair<std::string, std::string>> sim_addresses;
    std::optional<ServeAddress> serve;      // implies headless
    std::chrono::nanoseconds mock_start{};  // from QUILMORA_MOCK_START, for the end-to-end tests
};

// "HOST:PORT", "[v6]:PORT"; why not when it is not.
std::variant<ServeAddress, std::string> read_serve_address(const std::string& text);

// The command line after the program's name, or why it cannot be read.
std::variant<StartOptions, std::string> read_start_options(const std::vector<std::string>& args);

// Sets the addresses given on the command line through the same command as the page uses.
// Answers the first refusal.
Status apply_sim_addresses(const CommandTable& table, const StartOptions& options);

}  // namespace quilmora
