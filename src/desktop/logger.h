#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "desktop/log_level.h"

namespace spdlog {
class logger;
}

namespace quilmora {

inline constexpr std::size_t kLogFileMaxBytes = 2'000'000;
// Longer messages from outside are cut, so one entry never outgrows a log file.
inline constexpr std::size_t kLogMessageMaxBytes = 8'000;

// Text from outside as one log line: control characters escaped (a newline cannot forge another
// entry) and cut to kLogMessageMaxBytes, with a mark saying how much was left out.
std::string loggable(std::string_view text);

// The application's logger: standard output plus a rotating file "<folder>/<product>.log" of at
// most 2,000,000 bytes, all levels. Without a writable folder it keeps standard output alone.
std::shared_ptr<spdlog::logger> make_app_logger(const std::filesystem::path& folder,
                                                const std::string& product);

// Writes one entry that came from the page, keeping its level and source location.
void log_page_entry(spdlog::logger& logger, LogLevel level, const std::string& message,
                    const std::string& location);

}  // namespace quilmora
