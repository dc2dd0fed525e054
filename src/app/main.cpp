#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/build_config.h"
#include "app/headless_mode.h"
#include "app/parent_console.h"
#include "app/start_options.h"
#include "app/window_mode.h"
#include "sim/mock_provider.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quilmora [--headless [--serve ADDRESS] | --automation]\n"
    "                [--msfs-address HOST:PORT] [--xplane-address HOST[:PORT]] [--help]\n"
    "\n"
    "  (no option)       open the window\n"
    "  --headless        run the simulator link without a window: each event is printed as one\n"
    "                    JSON line on stdout; each JSON line on stdin is a command, e.g.\n"
    "                    "
    "{\"id\":1,\"command\":\"set_sim_source\",\"args\":{\"source\":\"xplane\"}}\n"
    "                    End of input ends the program.\n"
    "  --serve ADDRESS   with --headless: serve the interface to paired browsers on ADDRESS,\n"
    "                    e.g. 0.0.0.0:8740 (every network) or 127.0.0.1:0 (any free port);\n"
    "                    prints {\"event\":\"serving\",\"payload\":{\"url\":…}} once listening.\n"
    "                    Pair a browser with {\"id\":1,\"command\":\"pair_device\"}\n"
    "  --automation      open the window for a WebKitWebDriver session\n"
    "  --msfs-address    where SimConnect listens (the address in the simulator's SimConnect.xml)\n"
    "  --xplane-address  where X-Plane listens (port 49000 when left out)\n"
    "  --help            print this text\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto read = quilmora::read_start_options(args);
    const auto* chosen = std::get_if<quilmora::StartOptions>(&read);
    // Only the window needs no console: its messages go to the log.
    if (chosen == nullptr || chosen->help || chosen->headless) quilmora::use_parent_console();
    if (const auto* problem = std::get_if<std::string>(&read)) {
        std::cerr << "quilmora: " << *problem << "\n" << kUsage;
        return 2;
    }
    auto& options = std::get<quilmora::StartOptions>(read);
    // The end-to-end tests start the mock's flight at the step they need instead of waiting.
    options.mock_start = quilmora::mock_start_from_text(std::getenv("QUILMORA_MOCK_START"))
                             .value_or(std::chrono::nanoseconds{});
    if (options.help) {
        std::cout << kUsage;
        return EXIT_SUCCESS;
    }
    if (options.headless) return quilmora::run_headless(options);
    const int status = quilmora::run_window(std::vector<std::string>(argv, argv + argc), options);
    // The core has stopped in order and saved. What is left is not the core's to end: an update's
    // check or download has no way to be interrupted and is not waited for, and GTK and WebKit
    // (the web context, the writer of GLib's messages) are never torn down. The static
    // destructors of a normal exit would run under them.
    std::fflush(stdout);
    std::_Exit(status);
}
