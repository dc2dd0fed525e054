#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quilmora {

// One thread that runs posted tasks in the order they were posted. Blocking commands run here,
// so writes of the same document land in the order the page sent them.
class BackgroundQueue {
public:
    BackgroundQueue();
    ~BackgroundQueue();  // runs what is still queued, then joins
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void post(std::function<void()> task);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quilmora
