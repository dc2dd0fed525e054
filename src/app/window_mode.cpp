#include "app/window_mode.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <iostream>

#include "app/build_config.h"
#include "shell/data_paths.h"
#include "shell/embedded_assets.h"
#include "shell/shell_app.h"
#include "sim/worker.h"

namespace quilmora {

int run_window(const std::vector<std::string>& argv, bool automation) {
    const AppIdentity identity{build::kProductName, build::kVersion, build::kIdentifier};

    // The shared record, with the mock source selected until the page sends its choice.
    auto control = std::make_shared<SimControl>();

    ShellApp shell(identity, automation);
    shell.enable_url_opener(/*intercept_links=*/true);
    shell.enable_file_logger(app_data_folder(identity.identifier) / "logs");
    shell.enable_process_restart(argv);

    shell.manage(control);
    add_core_commands(shell.commands(), control, build::updates_enabled());
    shell.set_setup([control](std::shared_ptr<EventSink> events) {
        start_worker_thread(control, std::move(events));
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
