#pragma once

#include <string>
#include <vector>

namespace quilmora {

// Starts the application with its window; returns the process's exit status. With `automation`
// the window answers WebKitWebDriver sessions.
int run_window(const std::vector<std::string>& argv, bool automation);

}  // namespace quilmora
