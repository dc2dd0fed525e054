#include "desktop/process_restart.h"

#include <spawn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "desktop/running_program.h"

extern char** environ;

namespace quilmora {

namespace {

constexpr const char* kRunningImage = "/proc/self/exe";

// A program file that is gone without a replacement leaves the running image as the one to start.
std::string program_to_start() {
    const auto program = running_program();
    std::error_code error;
    if (!program || !std::filesystem::exists(*program, error)) return kRunningImage;
    return program->string();
}

}  // namespace

std::optional<std::string> start_same_program(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::string("no program arguments to restart with");
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const std::string program = program_to_start();
    pid_t child = 0;
    const int error =
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ);
    if (error != 0) return std::string("cannot start the program again: ") + std::strerror(error);
    return std::nullopt;
}

}  // namespace quilmora
