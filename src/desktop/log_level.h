#pragma once

#include <optional>
#include <string_view>

namespace quilmora {

enum class LogLevel { trace, debug, info, warn, error };

std::optional<LogLevel> log_level_from_name(std::string_view name);

}  // namespace quilmora
