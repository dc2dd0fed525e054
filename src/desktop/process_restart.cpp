#include "desktop/process_restart.h"

#include <spawn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "desktop/running_program.h"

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

// The null-terminated array exec takes, pointing into `texts`.
std::vector<char*> exec_array(const std::vector<std::string>& texts) {
    std::vector<char*> array;
    for (const auto& text : texts) array.push_back(const_cast<char*>(text.c_str()));
    array.push_back(nullptr);
    return array;
}

}  // namespace

Status start_same_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment) {
    if (argv.empty()) return Status::failure("no program arguments to restart with");
    auto args = exec_array(argv);
    auto variables = exec_array(environment);
    const std::string program = program_to_start();
    pid_t child = 0;
    const int error =
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), variables.data());
    if (error != 0) {
        return Status::failure(std::string("cannot start the program again: ") +
                               std::strerror(error));
    }
    return succeeded();
}

}  // namespace quilmora
