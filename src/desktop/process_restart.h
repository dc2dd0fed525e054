#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace quilmora {

// Starts this same program again with the given arguments (argv[0] first) and environment
// ("NAME=value" entries). Answers the reason when it could not be started; ending this process is
// the caller's part.
Status start_same_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment);

}  // namespace quilmora
