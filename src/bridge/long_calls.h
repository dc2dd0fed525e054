#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "base/result.h"

namespace quilmora {

// The threads of long calls (an update's check and download), one each, so that neither a file
// write nor a lookup waits behind them. Finished ones are joined as new ones start.
class LongCalls {
public:
    LongCalls() = default;
    ~LongCalls();  // leave()
    LongCalls(const LongCalls&) = delete;
    LongCalls& operator=(const LongCalls&) = delete;

    // Why no thread runs `task`: none could be started, or the calls were left.
    Status start(std::function<void()> task);
    // Joins every finished call and starts no more. A download has no way to be interrupted, so
    // one still running is not waited for: it is let go to end with the process, holding
    // everything it uses. Answers how many were let go.
    std::size_t leave();

private:
    struct Call {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void join_finished();  // with mutex_ held

    std::mutex mutex_;
    std::list<Call> calls_;
    bool left_ = false;
};

}  // namespace quilmora
