#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace quilmora {

// The program's life around the browser window it opens as its window: Edge in app mode (a
// window without browser chrome) with a profile of its own, or the default browser without
// Edge. Closing Edge's window ends the program, unless the second screen is on: the program then
// stays, with a tray icon whose menu opens the window again or quits.
class AppWindowHost {
public:
    struct Parts {
        // A fresh address of the window: each opening spends a pairing code of its own.
        std::function<std::optional<std::string>()> address;
        std::filesystem::path profile;
        // Told the browser process that shows the window; none for the default browser's.
        std::function<void(std::optional<std::uint32_t>)> opened;
        // Whether the program stays when the window is closed.
        std::function<bool()> stays;
        // Asks the open window to close, when the program ends while it shows.
        std::function<void()> close_window;
        std::wstring product;
        std::wstring open_label = L"Open";
        std::wstring quit_label = L"Quit";
    };

    explicit AppWindowHost(Parts parts) : parts_(std::move(parts)) {}

    // Opens the window and runs until the program is to end; why no window could be opened.
    Status run();
    // Ends `run` from any thread, closing the window first.
    void quit();

private:
    Parts parts_;
    std::atomic<unsigned long> loop_thread_ = 0;  // the thread `run` loops on, while it does
    std::atomic<bool> quitting_ = false;
};

// Opens `url` in the default browser, for the page's links.
Status open_in_default_browser(const std::string& url);

}  // namespace quilmora
