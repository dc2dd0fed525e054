#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/app_window.h"
#include "app/browser_window.h"
#include "app/build_config.h"
#include "app/headless_facilities.h"
#include "app/served_core.h"
#include "app/window_mode.h"
#include "bridge/core_commands.h"
#include "bridge/storage_commands.h"
#include "desktop/logger.h"
#include "server/second_screen.h"
#include "sim/worker.h"
#include "storage/data_paths.h"

namespace quilmora {

namespace {

// The desktop around the browser window: its documents and log as without a window, the window
// kept on top by the core, and links opened in the default browser.
class BrowserWindowFacilities final : public HeadlessFacilities {
public:
    BrowserWindowFacilities(StoredDocuments& documents, std::shared_ptr<BrowserWindow> window)
        : HeadlessFacilities(documents), window_(std::move(window)) {}

    void set_always_on_top(bool value) override {
        if (auto refused = window_->set_always_on_top(value)) {
            spdlog::warn("cannot keep the window on top: {}", *refused);
        }
    }
    std::optional<std::string> open_url(const std::string& url) override {
        return open_in_default_browser(url);
    }

private:
    std::shared_ptr<BrowserWindow> window_;
};

}  // namespace

// Windows has no web view we can build with here: the window is a browser's app window on the
// core's own server, on loopback only. It pairs with a code the core makes for it alone, which
// makes it the main screen: the desktop's window, not a second screen. The pilot's second
// screen is a server of its own, off until the page starts it.
int run_window(const std::vector<std::string>&, const StartOptions& options) {
    const auto folder = app_data_folder(build::kIdentifier);
    spdlog::set_default_logger(make_app_logger(folder / "logs", build::kProductName));
    auto control = std::make_shared<SimControl>();
    auto events = std::make_shared<EventFanOut>();
    CommandTable table;
    add_core_commands(table, control, build::updates_enabled());
    if (auto refused = apply_sim_addresses(table, options)) {
        spdlog::critical("{}", *refused);
        return 2;
    }
    auto& core = served_core();
    auto window = std::make_shared<BrowserWindow>(system_windows());
    auto* facilities = new BrowserWindowFacilities(core.documents, window);  // never freed
    add_facility_commands(table, *facilities, build::kVersion, events);
    add_window_documents_command(table, *facilities, core.set_aside);
    add_browser_window_commands(table, window);
    auto second_screen = std::make_shared<SecondScreen>(core.server_parts(table, events));
    add_second_screen_commands(table, second_screen);

    auto own = std::make_shared<SecondScreen>(core.server_parts(table, events));
    const auto serving = own->start("127.0.0.1", 0);
    if (const auto* refused = std::get_if<1>(&serving)) {
        spdlog::critical("cannot serve the window: {}", *refused);
        return EXIT_FAILURE;
    }
    start_worker_thread(control, events);
    const auto opened = [window](std::optional<std::uint32_t> process) { window->opened(process); };
    if (auto failed = open_app_window(*own->window_address(), folder / "window", opened)) {
        spdlog::critical("{}", *failed);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quilmora
