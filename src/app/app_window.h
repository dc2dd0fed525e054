#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quilmora {

// Opens `url` as the application's window: Edge in app mode (a window without browser chrome)
// with a profile of its own in `profile`, and waits until that window is closed. Without Edge,
// the default browser opens it and nothing is waited for. Answers why it could open neither.
std::optional<std::string> open_app_window(const std::string& url,
                                           const std::filesystem::path& profile);

}  // namespace quilmora
