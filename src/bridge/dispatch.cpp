#include "bridge/dispatch.h"

#include <system_error>

namespace quilmora {

bool run_at_once(std::function<void()> task) {
    task();
    return true;
}

LongCalls::~LongCalls() {
    leave();
}

Status LongCalls::start(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (left_) return Status::failure("the program is ending");
    join_finished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        calls_.push_back({std::thread([task = std::move(task), done] {
                              task();
                              *done = true;
                          }),
                          done});
    } catch (const std::system_error& error) {
        return Status::failure(error.what());
    }
    return succeeded();
}

std::size_t LongCalls::leave() {
    const std::lock_guard lock(mutex_);
    left_ = true;
    join_finished();
    const std::size_t running = calls_.size();
    for (auto& call : calls_) call.thread.detach();
    calls_.clear();
    return running;
}

void LongCalls::join_finished() {
    for (auto call = calls_.begin(); call != calls_.end();) {
        if (*call->done) {
            call->thread.join();
            call = calls_.erase(call);
        } else {
            ++call;
        }
    }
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
