#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/event_sink.h"
#include "base/result.h"
#include "bridge/command_table.h"
#include "desktop/log_level.h"

namespace quilmora {

// What the page may ask of the desktop around it. The window implements it; tests use a
// recording fake. Each operation answers an error text when it could not be done.
class HostFacilities {
public:
    virtual ~HostFacilities() = default;
    virtual void set_always_on_top(bool value) = 0;
    virtual Status open_url(const std::string& url) = 0;
    virtual void log(LogLevel level, const std::string& message, const std::string& location) = 0;
    // The stored document's text now; empty when there is none.
    virtual std::optional<std::string> read_stored(const std::string& key) = 0;
    virtual Status write_stored(const std::string& key, const std::string& text) = 0;
    // Keeps a damaged part of a stored document beside it: the copy's path, or why not.
    virtual Result<std::filesystem::path> set_aside_stored(const std::string& key,
                                                           const std::string& text) = 0;
    virtual Status restart() = 0;
    // The page's first frame is on screen; a host that covers the window until then uncovers it.
    virtual void main_view_shown() {}
    // The page lets the desktop show through it (its opacity below one) or not.
    virtual void set_see_through(bool) {}
    // The page is dark (night, NVG): the desktop's own dialogs over it should be dark too.
    virtual void set_dark_preference(bool) {}
};

// The facilities the page calls through the bridge, beside the core commands. Storage writes and
// the restart share the background queue, so a restart happens after every earlier write.
// `events` reaches every page: the shared document's changes are told there.
void add_facility_commands(CommandTable& table, HostFacilities& facilities, std::string version,
                           std::shared_ptr<EventSink> events);

}  // namespace quilmora
