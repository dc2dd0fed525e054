#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// The program file this process was started from, links resolved, even when argv[0] was a
// relative name. After an update replaced that file, this is the new file at the same path.
std::optional<std::filesystem::path> running_program();

// The program file named by the text of the running image's link: the system marks a replaced
// file " (deleted)", but the path is still where the program lives.
std::string program_from_exe_link(std::string_view link);

}  // namespace quilmora
