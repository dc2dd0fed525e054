/*
 * Runs each task on its own thread and pairs the thread with a shared flag that is set when the
 * task returns. start and leave both sweep the list for set flags under the mutex, and once leave
 * has run, start refuses new tasks.
 */
#include "bridge/long_calls.h"

#include <system_error>

namespace quilmora {

LongCalls::~LongCalls() {
    leave();
}

Status LongCalls::start(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    if (left_) return Status::failure("the program is ending");
    join_finished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        // The thread holds its own share of done, so it can still set the flag after leave has
        // dropped the list entry.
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
    // Destroying a joinable std::thread ends the program through std::terminate, so each is
    // detached before the list is cleared.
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

}  // namespace quilmora
