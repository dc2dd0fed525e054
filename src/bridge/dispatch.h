#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/background_queue.h"
#include "bridge/command_table.h"
#include "bridge/long_calls.h"

namespace quilmora {

// Runs a task on the caller's main thread (the window's, or at once where there is no window);
// false when too much is waiting there already and the task was not taken.
using QuickRunner = std::function<bool(std::function<void()>)>;

// Runs the task at once, on the thread that asks.
bool run_at_once(std::function<void()> task);

// Where the calls of a transport run, beside its own main thread.
struct CallRunners {
    QuickRunner quick = run_at_once;
    BackgroundQueue& background;  // writes of the pilot's documents, in order
    BackgroundQueue& lookups;     // host-name lookups
    LongCalls& long_calls;
};

inline constexpr std::string_view kBusyError = "the core is busy; try again in a moment";

// Runs a call from outside where its command runs and answers it through `reply`, exactly once,
// on the thread that ran it. A call `role` may not make is answered at once and takes no place
// in any queue; a runner that takes no more answers that the core is busy (the page tries a
// refused save again after a pause).
void dispatch(const CommandTable& table, CallerRole role, std::string_view command,
              nlohmann::json args, const CallRunners& runners,
              std::function<void(CommandReply)> reply);

}  // namespace quilmora
