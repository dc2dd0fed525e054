#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace quilmora {

// The one road from other threads onto the main thread. Tasks run on whichever thread iterates
// `context` (the main loop's), one after another in the order they were posted.
class Dispatcher {
public:
    explicit Dispatcher(GMainContext* context = nullptr);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Callable from any thread.
    void post(std::function<void()> task);
    // The same for work that others ask for (a served screen's quick calls): refused, false,
    // while `limit` tasks are waiting already, so they can never flood the main thread.
    bool try_post(std::function<void()> task, std::size_t limit = kOutsideTaskLimit);

    static constexpr std::size_t kOutsideTaskLimit = 256;

private:
    void schedule();
    static gboolean run_pending(gpointer self);

    GMainContext* context_;
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    GSource* scheduled_ = nullptr;  // the idle source that will run `pending_`
};

}  // namespace quilmora
