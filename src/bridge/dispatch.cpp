#include "bridge/dispatch.h"

namespace quilmora {

bool run_at_once(std::function<void()> task) {
    task();
    return true;
}

void dispatch(const CommandTable& table, CallerRole role, std::string_view command,
              nlohmann::json args, const CallRunners& runners,
              std::function<void(CommandReply)> reply) {
    if (auto refused = table.refusal(role, command, args)) {
        reply(std::move(*refused));
        return;
    }
    auto call = table.bind(role, command, std::move(args));
    const auto task = [call, reply] { reply(call()); };
    const auto busy = [&reply] { reply(CommandReply::failure(std::string(kBusyError))); };
    switch (table.thread_of(command)) {
        case CommandThread::caller:
            if (!runners.quick(task)) busy();
            return;
        case CommandThread::background:
            if (!runners.background.post(task)) busy();
            return;
        case CommandThread::lookup:
            if (!runners.lookups.post(task)) busy();
            return;
        case CommandThread::long_running:
            if (auto started = runners.long_calls.start(task); !started.ok()) {
                reply(CommandReply::failure("cannot start a thread: " + started.error()));
            }
            return;
    }
}

}  // namespace quilmora
