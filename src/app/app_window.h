#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quilmora {

// Opens `url` as the application's window: Edge in app mode (a window without browser chrome)
// with a profile of its own in `profile`, and waits until that window is closed. Without Edge,
// the default browser opens it and nothing is waited for. `opened` is told the browser process
// that shows the window (none for the default browser's). Answers why it could open neither.
std::optional<std::string> open_app_window(
    const std::string& url, const std::filesystem::path& profile,
    const std::function<void(std::optional<std::uint32_t>)>& opened);

// Opens `url` in the default browser, for the page's links.
std::optional<std::string> open_in_default_browser(const std::string& url);

}  // namespace quilmora
