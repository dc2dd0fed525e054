/*
 * Finds the browser's frame among the system's top-level windows and applies the page's wishes for
 * order and opacity to it. The setters store the wish and call `apply`, which looks the frame up
 * afresh each time, so no window handle is kept between calls. One mutex guards the process and
 * both wishes.
 */
#include "app/browser_window.h"

#include <algorithm>
#include <cmath>

namespace quilmora {

namespace {

// The class of a Chromium browser frame, Edge's included.
constexpr std::string_view kBrowserFrameClass = "Chrome_WidgetWin_1";
constexpr double kLeastOpacity = 0.3;

}  // namespace

std::optional<WindowHandle> app_window_of(std::span<const TopLevelWindow> windows,
                                          std::uint32_t process) {
    // The first match in the order given wins; the class name keeps out other visible windows of
    // the same process.
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const auto& window) {
        return window.process == process && window.visible && !window.owned &&
               window.class_name == kBrowserFrameClass;
    });
    if (found == windows.end()) return std::nullopt;
    return found->handle;
}

std::uint8_t window_alpha(double opacity) {
    // An opacity of 0.5 gives 127.5 and rounds to 128, while 0.1 is first raised to 0.3. Clamping
    // does not remove a NaN, so the caller must pass a number.
    const double held = std::clamp(opacity, kLeastOpacity, 1.0);
    return static_cast<std::uint8_t>(std::lround(held * 255));
}

BrowserWindow::BrowserWindow(std::unique_ptr<WindowSystem> system) : system_(std::move(system)) {}

void BrowserWindow::opened(std::optional<std::uint32_t> process) {
    const std::lock_guard lock(mutex_);
    process_ = process;
}

Status BrowserWindow::set_always_on_top(bool on) {
    const std::lock_guard lock(mutex_);
    // Stored before `apply`, so the wish outlives a failure and goes out with the next successful
    // call of either setter.
    topmost_ = on;
    return apply();
}

Status BrowserWindow::set_opacity(double opacity) {
    const std::lock_guard lock(mutex_);
    alpha_ = window_alpha(opacity);
    return apply();
}

void BrowserWindow::close() {
    const std::lock_guard lock(mutex_);
    if (!process_) return;
    if (const auto window = app_window_of(system_->top_level_windows(), *process_)) {
        system_->close(*window);
    }
}

Status BrowserWindow::apply() {
    // Callers hold `mutex_` already; taking it here again would deadlock.
    if (!process_) {
        return Status::failure("the window is the default browser's, which the core cannot change");
    }
    const auto windows = system_->top_level_windows();
    const auto window = app_window_of(windows, *process_);
    if (!window) return Status::failure("the browser's window is not on screen");
    const bool done =
        system_->set_topmost(*window, topmost_) && system_->set_alpha(*window, alpha_);
    if (!done) return Status::failure("the system refused to change the browser's window");
    return succeeded();
}

void add_browser_window_commands(CommandTable& table, std::shared_ptr<BrowserWindow> window) {
    table.add("set_window_opacity", [window](const nlohmann::json& args) {
        const auto value = args.find("value");
        // Only a missing, non-numeric or non-finite value is refused; a finite one outside the
        // range is accepted and clamped.
        if (value == args.end() || !value->is_number() || !std::isfinite(value->get<double>())) {
            return bad_argument("set_window_opacity", "value", "number");
        }
        return reply_of(window->set_opacity(value->get<double>()));
    });
}

}  // namespace quilmora
