#include "app/window_mode.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>

#include "app/build_config.h"
#include "app/core.h"
#include "app/update_settings.h"
#include "assets/embedded_assets.h"
#include "controls/control_commands.h"
#include "controls/sdl_button_source.h"
#include "desktop/logger.h"
#include "desktop/running_program.h"
#include "http/curl_http_client.h"
#include "shell/keybinder_grabber.h"
#include "shell/shell_app.h"
#include "shell/webkit_platform.h"
#include "shell/window_facilities.h"
#include "storage/data_paths.h"
#include "updater/update_commands.h"

namespace quilmora {

namespace {

// Only a build with an update server offers the update commands; the page asks
// "updates_enabled" before it calls any of them.
void enable_updater(CommandTable& commands, std::shared_ptr<EventSink> page_events) {
    if (!build::updates_enabled()) return;
    const std::string user_agent = std::string(build::kProductName) + "/" + build::kVersion;
    // The running binary is the one to replace. Without a readable path the installation fails
    // and says why; checking still works.
    add_update_commands(
        commands,
        std::make_shared<updater::Updater>(
            update_settings(), std::make_shared<http::CurlHttpClient>(user_agent),
            updater::executable_replacer(running_program().value_or(std::filesystem::path()))),
        std::move(page_events));
}

// Off until the page turns it on; the served screens share the window's core, and its main
// thread for the commands that run there.
void enable_second_screen(Core& core) {
    add_second_screen_commands(core.commands(), core.add_server());
}

// Off until the page sends the pilot's settings; the keys and buttons act on every page.
void enable_controls(Core& core) {
    add_control_commands(core.commands(), std::make_shared<ControlBindings>(
                                              std::make_unique<KeybinderGrabber>(),
                                              std::make_unique<SdlButtonSource>(), core.events()));
}

}  // namespace

int run_window(const std::vector<std::string>& argv, const StartOptions& options) {
    platform::skip_optimising_script_compilers();
    const AppIdentity identity{build::kProductName, build::kVersion, build::kIdentifier};
    const auto folder = app_data_folder(identity.identifier);
    // Before the core, which logs the documents it found damaged.
    auto logger = make_app_logger(folder / "logs", identity.product);
    spdlog::set_default_logger(logger);

    auto dispatcher = std::make_shared<Dispatcher>();
    // The mock source is selected until the page sends its choice. The served screens' quick
    // calls run on the window's main thread.
    Core core(
        {.data_folder = folder,
         .updates_enabled = build::updates_enabled(),
         .version = identity.version,
         .assets = embedded_assets(),
         .quick = [dispatcher](
                      std::function<void()> task) { return dispatcher->try_post(std::move(task)); },
         .mock_start = options.mock_start});
    auto owned = std::make_unique<WindowFacilities>(FacilitySettings{logger, argv},
                                                    core.documents(), dispatcher);
    auto& facilities = *owned;
    core.use_facilities(std::move(owned));
    enable_updater(core.commands(), core.events());
    enable_second_screen(core);
    enable_controls(core);
    if (auto applied = apply_sim_addresses(core.commands(), options); !applied.ok()) {
        std::cerr << "quilmora: " << applied.error() << "\n";
        return 2;
    }

    ShellApp shell(identity, options.automation,
                   ShellParts{logger, dispatcher, core.commands(), core.runners(), facilities,
                              std::move(core.loaded()), folder});
    // Every page's events: the window's once it has loaded, and each served screen's.
    shell.set_setup([&core](std::shared_ptr<EventSink> page) {
        core.events()->add(std::move(page));
        core.start_worker();
    });

    const ShellContext context{identity, build::kMainWindow, embedded_assets(), build::kIconPath};
    const auto ran = shell.run(context);
    // Before the shell goes: what is queued may still reach the window through its dispatcher.
    core.stop();
    if (!ran.ok()) {
        spdlog::critical("running the application failed: {}", ran.error());
        std::cerr << "running the application failed: " << ran.error() << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quilmora
