#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "sim/provider.h"
#include "sim/sim_address.h"
#include "sim/sim_status.h"

namespace quilmora {

// A fresh provider for `source`, holding no state and no link yet; none for SimSource::none.
// `mock_start`: where the mock's cycle begins on each connect.
std::unique_ptr<SimProvider> make_provider(SimSource source, const Clock& clock,
                                           const std::optional<SimAddress>& address = {},
                                           std::chrono::nanoseconds mock_start = {});

}  // namespace quilmora
