/*
 * Reads the options, then starts the simulator worker and serves commands from stdin on the main
 * thread until input ends. Worker and commands meet in the shared SimControl, and both sides write
 * through the same JsonLineWriter.
 */
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/build_config.h"
#include "app/headless.h"
#include "shell/command_table.h"
#include "sim/worker.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quilmora [--headless] [--help]\n"
    "\n"
    "  --headless  run the simulator link without a window: each event is printed as one\n"
    "              JSON line on stdout; each JSON line on stdin is a command, e.g.\n"
    "              {\"id\":1,\"command\":\"set_sim_source\",\"args\":{\"source\":\"xplane\"}}\n"
    "              End of input ends the program.\n"
    "  --help      print this text\n";

int run_headless() {
    using namespace quilmora;
    auto control = std::make_shared<SimControl>();
    auto out = std::make_shared<JsonLineWriter>(std::cout);
    CommandTable table;
    add_core_commands(table, control, build::updates_enabled());
    start_worker_thread(control, out);
    serve_command_lines(table, std::cin, *out);
    // std::_Exit runs no destructors and need not flush stdio, so output still buffered would be
    // lost without this.
    std::fflush(stdout);
    // The worker has no stop request; it ends with the process.
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    // Options are handled in order: `--headless --help` prints the usage and succeeds, while an
    // unknown option ahead of `--help` ends the program with 2.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return EXIT_SUCCESS;
        }
        if (arg == "--headless") {
            headless = true;
        } else {
            std::cerr << "quilmora: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    (void)headless;  // the window comes with the shell; until then every run is headless
    return run_headless();
}
