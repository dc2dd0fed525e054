#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace quilmora {

using WindowHandle = std::uintptr_t;

struct TopLevelWindow {
    WindowHandle handle = 0;
    std::uint32_t process = 0;
    std::string class_name;
    bool visible = false;
    bool owned = false;  // a dialog or pop-up that belongs to another window
};

// The system's part: its top-level windows, and the order and transparency of one of them.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual std::vector<TopLevelWindow> top_level_windows() = 0;
    virtual bool set_topmost(WindowHandle window, bool on) = 0;
    // 255 makes the window opaque again, and no longer layered.
    virtual bool set_alpha(WindowHandle window, std::uint8_t alpha) = 0;
    // Asks the window to close, as its close button would.
    virtual void close(WindowHandle window) = 0;
};

// The system's windows: Win32 on Windows, the only build that opens a browser as its window.
std::unique_ptr<WindowSystem> system_windows();

// The application's window among `windows`: the browser's visible frame, owned by no other
// window, of the browser process the core started.
std::optional<WindowHandle> app_window_of(std::span<const TopLevelWindow> windows,
                                          std::uint32_t process);

// The settings' opacity as a window's alpha, held to the settings' range (0.3 to 1) so that no
// page can make the window vanish.
std::uint8_t window_alpha(double opacity);

// The browser window the core opened as the application's window. A page cannot keep its own
// window on top or fade it, so the core does it to the browser's frame, found among the
// top-level windows of the process it started. What the page asked for is kept and applied again
// whenever the frame is found, so a request made before the frame showed is not lost.
class BrowserWindow {
public:
    explicit BrowserWindow(std::unique_ptr<WindowSystem> system);

    // The browser process that shows the window; none when the default browser opened it.
    void opened(std::optional<std::uint32_t> process);
    Status set_always_on_top(bool on);
    Status set_opacity(double opacity);
    // Closes the frame, when the program ends while it shows.
    void close();

private:
    Status apply();

    std::unique_ptr<WindowSystem> system_;
    std::mutex mutex_;
    std::optional<std::uint32_t> process_;
    bool topmost_ = false;
    std::uint8_t alpha_ = 255;
};

// "set_window_opacity" {value: number from 0.3 to 1}, for the main window only.
void add_browser_window_commands(CommandTable& table, std::shared_ptr<BrowserWindow> window);

}  // namespace quilmora
