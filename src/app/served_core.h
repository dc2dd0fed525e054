#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/headless.h"
#include "app/start_options.h"
#include "bridge/event_fan_out.h"

namespace quilmora {

// Adds the stored documents and the second screen's commands to `table` and serves the
// interface at `address`; prints {"event":"serving","payload":{"url"}} to `out` once listening.
// The URL it serves at, or why it cannot.
std::variant<std::string, std::string> serve_core(CommandTable& table, const ServeAddress& address,
                                                  std::shared_ptr<EventFanOut> events,
                                                  JsonLineWriter& out);

}  // namespace quilmora
