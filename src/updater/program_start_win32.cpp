#include <windows.h>

#include "updater/setup_program.h"

namespace quilmora::updater {

Status start_program(const std::filesystem::path& program, const std::string& arguments) {
    std::wstring line = L"\"" + program.wstring() + L"\" ";
    line.append(arguments.begin(), arguments.end());  // ASCII options
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        return Status::failure("cannot start " + program.string() + ": error " +
                               std::to_string(GetLastError()));
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return succeeded();
}

}  // namespace quilmora::updater
