#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quilmora {

// One thread that runs posted tasks in the order they were posted. Blocking commands run here,
// so writes of the same document land in the order the page sent them. It holds a bounded number
// of tasks: each screen keeps only a few calls waiting, so the bound is met only when something
// has gone wrong, and then the memory stays bounded too.
inline constexpr std::size_t kBackgroundQueueCapacity = 1024;

class BackgroundQueue {
public:
    explicit BackgroundQueue(std::size_t capacity = kBackgroundQueueCapacity);
    ~BackgroundQueue();  // stop()
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    // False when the queue is full or stopped and the task was not taken.
    [[nodiscard]] bool post(std::function<void()> task);
    // Takes no more tasks, runs what is still queued, then joins. Once is enough; again does
    // nothing.
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t capacity_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quilmora
