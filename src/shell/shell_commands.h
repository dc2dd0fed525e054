#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/command_table.h"

namespace quilmora {

enum class LogLevel { trace, debug, info, warn, error };

std::optional<LogLevel> log_level_from_name(std::string_view name);

// What the page may ask of the desktop around it. The window implements it; tests use a
// recording fake. Each operation answers an error text when it could not be done.
class ShellFacilities {
public:
    virtual ~ShellFacilities() = default;
    virtual void set_always_on_top(bool value) = 0;
    virtual std::optional<std::string> open_url(const std::string& url) = 0;
    virtual void log(LogLevel level, const std::string& message, const std::string& location) = 0;
    virtual std::optional<std::string> write_stored(const std::string& key,
                                                    const std::string& text) = 0;
    virtual std::optional<std::string> restart() = 0;
};

// The facilities the page calls through the bridge, beside the core commands. Storage writes and
// the restart share the background queue, so a restart happens after every earlier write.
void add_shell_commands(CommandTable& table, ShellFacilities& facilities, std::string version);

}  // namespace quilmora
