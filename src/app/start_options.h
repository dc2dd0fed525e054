#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/command_table.h"

namespace quilmora {

struct StartOptions {
    bool help = false;
    bool headless = false;
    bool automation = false;
    // ("msfs" | "xplane", address text) in the order given.
    std::vector<std::pair<std::string, std::string>> sim_addresses;
};

// The command line after the program's name, or why it cannot be read.
std::variant<StartOptions, std::string> read_start_options(const std::vector<std::string>& args);

// Sets the addresses given on the command line through the same command as the page uses.
// Answers the first refusal.
std::optional<std::string> apply_sim_addresses(const CommandTable& table,
                                               const StartOptions& options);

}  // namespace quilmora
