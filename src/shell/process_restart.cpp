#include "shell/process_restart.h"

#include <spawn.h>

#include <cstring>

extern char** environ;

namespace quilmora {

std::optional<std::string> start_same_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::string("no program arguments to restart with");
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The running image, even when argv[0] was a relative name or a link.
    pid_t child = 0;
    const int error =
        ::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ);
    if (error != 0) return std::string("cannot start the program again: ") + std::strerror(error);
    return std::nullopt;
}

}  // namespace quilmora
