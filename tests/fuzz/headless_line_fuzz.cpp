// Feeds arbitrary lines to the headless command reader, under the address and undefined-behaviour
// sanitizers: every line gets exactly one answer that is itself valid JSON.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/headless.h"

namespace {

const quilmora::CommandTable& table() {
    static const quilmora::CommandTable commands = [] {
        quilmora::CommandTable table;
        table.add("echo", [](const nlohmann::json& args) {
            return quilmora::CommandReply::success(nlohmann::ordered_json(args.dump()));
        });
        return table;
    }();
    return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const auto answer = quilmora::answer_command_line(table(), line);
    const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!nlohmann::json::accept(text) || !answer.contains("ok")) std::abort();
    return 0;
}
