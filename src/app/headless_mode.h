#pragma once

#include "app/start_options.h"

namespace quilmora {

// The simulator link without a window, driven by JSON lines on stdin and stdout; with `--serve`,
// also the interface served to paired browsers, sharing the pilot's stored documents.
int run_headless(const StartOptions& options);

}  // namespace quilmora
