#include "shell/dispatcher.h"

namespace quilmora {

Dispatcher::Dispatcher(GMainContext* context)
    : context_(g_main_context_ref(context ? context : g_main_context_default())) {}

Dispatcher::~Dispatcher() {
    std::lock_guard lock(mutex_);
    if (scheduled_) g_source_destroy(scheduled_);
    g_main_context_unref(context_);
}

void Dispatcher::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
    schedule();
}

bool Dispatcher::try_post(std::function<void()> task, std::size_t limit) {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= limit) return false;
    pending_.push_back(std::move(task));
    schedule();
    return true;
}

// With the mutex held.
void Dispatcher::schedule() {
    if (scheduled_) return;
    // An idle source rather than g_main_context_invoke_full: that one runs the task at once on
    // the calling thread whenever it can acquire the context, which before the main loop starts
    // would be the worker's thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &Dispatcher::run_pending, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
    scheduled_ = source;
}

gboolean Dispatcher::run_pending(gpointer self) {
    auto* dispatcher = static_cast<Dispatcher*>(self);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(dispatcher->mutex_);
        batch.swap(dispatcher->pending_);
        dispatcher->scheduled_ = nullptr;
    }
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
}

}  // namespace quilmora
