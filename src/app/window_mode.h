#pragma once

#include <string>
#include <vector>

#include "app/start_options.h"

namespace quilmora {

// Starts the application with its window; returns the process's exit status. With
// `options.automation` the window answers WebKitWebDriver sessions.
int run_window(const std::vector<std::string>& argv, const StartOptions& options);

}  // namespace quilmora
