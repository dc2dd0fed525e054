#include "desktop/log_level.h"

#include <array>
#include <utility>

namespace quilmora {

std::optional<LogLevel> log_level_from_name(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, LogLevel>, 5> kLevels{{
        {"trace", LogLevel::trace},
        {"debug", LogLevel::debug},
        {"info", LogLevel::info},
        {"warn", LogLevel::warn},
        {"error", LogLevel::error},
    }};
    for (const auto& [level_name, level] : kLevels) {
        if (name == level_name) return level;
    }
    return std::nullopt;
}

}  // namespace quilmora
