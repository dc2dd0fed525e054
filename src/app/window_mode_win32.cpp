#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/app_window.h"
#include "app/browser_window.h"
#include "app/build_config.h"
#include "app/core.h"
#include "app/headless_facilities.h"
#include "app/update_settings.h"
#include "app/window_mode.h"
#include "assets/embedded_assets.h"
#include "bridge/storage_commands.h"
#include "desktop/logger.h"
#include "http/winhttp_client.h"
#include "server/served_screens.h"
#include "storage/data_paths.h"
#include "updater/setup_program.h"
#include "updater/update_commands.h"

namespace quilmora {

namespace {

// The desktop around the browser window: its documents and log as without a window, the window
// kept on top by the core, links opened in the default browser, and the update's installer run
// as the program ends.
class BrowserWindowFacilities final : public HeadlessFacilities {
public:
    BrowserWindowFacilities(StoredDocuments& documents, std::shared_ptr<BrowserWindow> window)
        : HeadlessFacilities(documents), window_(std::move(window)) {}

    void set_always_on_top(bool value) override {
        if (auto kept = window_->set_always_on_top(value); !kept.ok()) {
            spdlog::warn("cannot keep the window on top: {}", kept.error());
        }
    }
    Status open_url(const std::string& url) override { return open_in_default_browser(url); }
    // Only an update restarts the program here: its installer replaces the program, which must
    // have ended, and starts the new version.
    Status restart() override {
        if (!setup_) return Status::failure("restart: this build installs no updates");
        if (auto ran = setup_->run(); !ran.ok()) return Status::failure("restart: " + ran.error());
        spdlog::info("the update's installer runs; the program ends for it");
        quit_();
        return succeeded();
    }

    void updates_through(std::shared_ptr<updater::SetupProgram> setup, std::function<void()> quit) {
        setup_ = std::move(setup);
        quit_ = std::move(quit);
    }

private:
    std::shared_ptr<BrowserWindow> window_;
    std::shared_ptr<updater::SetupProgram> setup_;
    std::function<void()> quit_;
};

// The installer of an update waits in the data folder until the program ends.
std::shared_ptr<updater::SetupProgram> enable_updater(CommandTable& table,
                                                      const std::filesystem::path& folder,
                                                      std::shared_ptr<EventSink> events) {
    if (!build::updates_enabled()) return nullptr;
    auto setup = std::make_shared<updater::SetupProgram>(folder / "updates", build::kProductName,
                                                         updater::start_program);
    const std::string user_agent = std::string(build::kProductName) + "/" + build::kVersion;
    add_update_commands(
        table,
        std::make_shared<updater::Updater>(
            update_settings(), std::make_shared<http::WinHttpClient>(user_agent), setup),
        std::move(events));
    return setup;
}

// The tray menu in the language the pilot chose, when it is one the program speaks.
void tray_labels(AppWindowHost::Parts& parts, StoredDocuments& documents) {
    const auto settings = nlohmann::json::parse(
        documents.read(settings_document().key).value_or("{}"), nullptr, false);
    const auto locale = settings.is_object() ? settings.value("locale", "") : "";
    if (locale.rfind("fr", 0) == 0) {
        parts.open_label = L"Ouvrir";
        parts.quit_label = L"Quitter";
    }
}

std::wstring wide_ascii(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

}  // namespace

// Windows has no web view we can build with here: the window is a browser's app window on the
// core's own server, on loopback only. It pairs with a code the core makes for it alone, which
// makes it the main screen: the desktop's window, not a second screen. The pilot's second
// screen is a server of its own, off until the page starts it.
int run_window(const std::vector<std::string>&, const StartOptions& options) {
    const auto folder = app_data_folder(build::kIdentifier);
    spdlog::set_default_logger(make_app_logger(folder / "logs", build::kProductName));
    Core core({.data_folder = folder,
               .updates_enabled = build::updates_enabled(),
               .version = build::kVersion,
               .assets = embedded_assets(),
               .mock_start = options.mock_start});
    auto& table = core.commands();
    if (auto applied = apply_sim_addresses(table, options); !applied.ok()) {
        spdlog::critical("{}", applied.error());
        return 2;
    }
    auto window = std::make_shared<BrowserWindow>(system_windows());
    auto owned = std::make_unique<BrowserWindowFacilities>(core.documents(), window);
    auto& facilities = *owned;
    core.use_facilities(std::move(owned));
    add_window_documents_command(table, facilities, core.loaded().set_aside);
    add_browser_window_commands(table, window);
    auto second_screen = core.add_server();
    add_second_screen_commands(table, second_screen);
    const auto setup = enable_updater(table, folder, core.events());

    auto own = core.add_server();
    const auto serving = own->start("127.0.0.1", 0);
    if (!serving.ok()) {
        spdlog::critical("cannot serve the window: {}", serving.error());
        return EXIT_FAILURE;
    }
    AppWindowHost::Parts parts{
        .address = [own] { return own->window_address(); },
        .profile = folder / "window",
        .opened = [window](std::optional<std::uint32_t> process) { window->opened(process); },
        // Closing the window leaves phones their flight while the second screen is on.
        .stays = [second_screen] { return second_screen->status()["serving"] == true; },
        .close_window = [window] { window->close(); },
        .product = wide_ascii(build::kProductName),
    };
    tray_labels(parts, core.documents());
    auto host = std::make_shared<AppWindowHost>(std::move(parts));
    facilities.updates_through(setup, [host] { host->quit(); });

    core.start_worker();
    const auto ran = host->run();
    core.stop();
    if (!ran.ok()) {
        spdlog::critical("{}", ran.error());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quilmora
