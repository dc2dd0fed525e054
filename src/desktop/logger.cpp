#include "desktop/logger.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace quilmora {

namespace {

constexpr std::size_t kLogFilesKept = 3;

spdlog::level::level_enum spdlog_level(LogLevel level) {
    switch (level) {
        case LogLevel::trace:
            return spdlog::level::trace;
        case LogLevel::debug:
            return spdlog::level::debug;
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::warn:
            return spdlog::level::warn;
        case LogLevel::error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

void append_escaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
    }
}

}  // namespace

std::string loggable(std::string_view text) {
    const std::size_t kept = std::min(text.size(), kLogMessageMaxBytes);
    std::string out;
    out.reserve(kept);
    for (const char c : text.substr(0, kept)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            append_escaped(out, byte);
        } else {
            out += c;
        }
    }
    if (kept < text.size()) out += " … (" + std::to_string(text.size() - kept) + " bytes more)";
    return out;
}

std::shared_ptr<spdlog::logger> make_app_logger(const std::filesystem::path& folder,
                                                const std::string& product) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_sink_mt>()};
    std::string file_problem;
    try {
        std::filesystem::create_directories(folder);
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (folder / (product + ".log")).string(), kLogFileMaxBytes, kLogFilesKept));
    } catch (const std::exception& error) {
        file_problem = error.what();
    }
    auto logger = std::make_shared<spdlog::logger>(product, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    if (!file_problem.empty()) logger->warn("log file unavailable: {}", file_problem);
    return logger;
}

void log_page_entry(spdlog::logger& logger, LogLevel level, const std::string& message,
                    const std::string& location) {
    if (location.empty()) {
        logger.log(spdlog_level(level), "{}", loggable(message));
    } else {
        logger.log(spdlog_level(level), "[{}] {}", loggable(location), loggable(message));
    }
}

}  // namespace quilmora
