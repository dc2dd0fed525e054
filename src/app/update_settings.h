#pragma once

#include "app/build_config.h"
#include "updater/updater.h"

namespace quilmora {

// The update service of this build's settings: where it asks, the key packages are signed
// with, and the version it runs.
inline updater::UpdaterConfig update_settings() {
    updater::UpdaterConfig config;
    config.origin = build::kUpdateOrigin;
    config.public_key = build::kUpdatePublicKey;
    config.current_version = build::kVersion;
    return config;
}

}  // namespace quilmora
