#include "app/window_mode.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>

#include "app/build_config.h"
#include "app/update_settings.h"
#include "assets/embedded_assets.h"
#include "bridge/core_commands.h"
#include "bridge/event_fan_out.h"
#include "controls/control_commands.h"
#include "controls/sdl_button_source.h"
#include "desktop/running_program.h"
#include "http/curl_http_client.h"
#include "server/second_screen.h"
#include "shell/keybinder_grabber.h"
#include "shell/shell_app.h"
#include "shell/webkit_platform.h"
#include "sim/worker.h"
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

// Off until the page turns it on; the served screens share the window's command table, its
// background queue, and its main thread for the commands that run there.
void enable_second_screen(ShellApp& shell, std::shared_ptr<EventFanOut> events) {
    static SteadyClock clock;
    auto devices = std::make_shared<DeviceBook>(
        app_data_folder(build::kIdentifier) / "devices.json", clock, epoch_milliseconds);
    auto screen = std::make_shared<SecondScreen>(
        ServerParts{shell.commands(), shell.background(),
                    [dispatcher = shell.dispatcher()](std::function<void()> task) {
                        return dispatcher->try_post(std::move(task));
                    },
                    std::move(events), *devices, embedded_assets(), clock});
    add_second_screen_commands(shell.commands(), screen);
    // The server stops before the devices it reads go.
    shell.manage(screen);
    shell.manage(devices);
}

// Off until the page sends the pilot's settings; the keys and buttons act on every page.
void enable_controls(ShellApp& shell, std::shared_ptr<EventSink> events) {
    auto controls =
        std::make_shared<ControlBindings>(std::make_unique<KeybinderGrabber>(),
                                          std::make_unique<SdlButtonSource>(), std::move(events));
    add_control_commands(shell.commands(), controls);
    shell.manage(controls);
}

}  // namespace

int run_window(const std::vector<std::string>& argv, const StartOptions& options) {
    platform::skip_optimising_script_compilers();
    const AppIdentity identity{build::kProductName, build::kVersion, build::kIdentifier};

    // The shared record, with the mock source selected until the page sends its choice.
    auto control = std::make_shared<SimControl>();
    // Every page's events: the window's once it has loaded, and each served screen's.
    auto events = std::make_shared<EventFanOut>();

    ShellApp shell(identity, options.automation);
    shell.enable_file_logger(app_data_folder(identity.identifier) / "logs");
    shell.set_events(events);
    enable_updater(shell.commands(), events);
    enable_second_screen(shell, events);
    enable_controls(shell, events);
    shell.set_restart_arguments(argv);

    shell.manage(control);
    add_core_commands(shell.commands(), control, build::updates_enabled());
    if (auto refused = apply_sim_addresses(shell.commands(), options)) {
        std::cerr << "quilmora: " << *refused << "\n";
        return 2;
    }
    shell.set_setup([control, events](std::shared_ptr<EventSink> page) {
        events->add(std::move(page));
        start_worker_thread(control, events);
    });

    const ShellContext context{identity, build::kMainWindow, embedded_assets(), build::kIconPath};
    if (auto error = shell.run(context)) {
        spdlog::critical("running the application failed: {}", *error);
        std::cerr << "running the application failed: " << *error << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quilmora
