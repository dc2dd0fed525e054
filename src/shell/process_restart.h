#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmora {

// Starts this same program again with the given arguments (argv[0] first). Answers the reason
// when it could not be started; ending this process is the caller's part.
std::optional<std::string> start_same_program(const std::vector<std::string>& argv);

// The program file to start, from the text of the /proc/self/exe link. Once an update has been
// renamed over the running binary, the link names the replaced image with " (deleted)" after
// its path; the new program is at that path.
std::string program_from_exe_link(std::string_view link);

}  // namespace quilmora
