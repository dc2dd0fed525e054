#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/build_config.h"
#include "app/headless.h"
#include "app/window_mode.h"
#include "bridge/core_commands.h"
#include "sim/worker.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quilmora [--headless | --automation] [--help]\n"
    "\n"
    "  (no option)    open the window\n"
    "  --headless     run the simulator link without a window: each event is printed as one\n"
    "                 JSON line on stdout; each JSON line on stdin is a command, e.g.\n"
    "                 {\"id\":1,\"command\":\"set_sim_source\",\"args\":{\"source\":\"xplane\"}}\n"
    "                 End of input ends the program.\n"
    "  --automation   open the window for a WebKitWebDriver session\n"
    "  --help         print this text\n";

int run_headless() {
    using namespace quilmora;
    auto control = std::make_shared<SimControl>();
    auto out = std::make_shared<JsonLineWriter>(std::cout);
    CommandTable table;
    add_core_commands(table, control, build::updates_enabled());
    start_worker_thread(control, out);
    serve_command_lines(table, std::cin, *out);
    std::fflush(stdout);
    // The worker has no stop request; it ends with the process.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool automation = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return EXIT_SUCCESS;
        }
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--automation") {
            automation = true;
        } else {
            std::cerr << "quilmora: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    if (headless) return run_headless();
    const int status =
        quilmora::run_window(std::vector<std::string>(argv, argv + argc), automation);
    std::fflush(stdout);
    // The worker has no stop request; it ends with the process.
    std::_Exit(status);
}
