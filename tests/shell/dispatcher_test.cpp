/*
 * Posts tasks from a worker thread and iterates the GLib context by hand on the test's thread, to
 * see where and in which order they run.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quilmora {
namespace {

TEST(Dispatcher, DeliversOnTheLoopThreadInPostingOrder) {
    GMainContext* context = g_main_context_new();
    // Also acquires the context, so this thread owns it while the worker posts.
    g_main_context_push_thread_default(context);
    Dispatcher dispatcher(context);
    const auto loop_thread = std::this_thread::get_id();
    std::vector<int> delivered;
    std::vector<std::thread::id> threads;

    constexpr int kCount = 500;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            dispatcher.post([&, i] {
                delivered.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // Bounds the loop, so a lost task fails the count below instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (delivered.size() < kCount && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(context, FALSE);
    }
    worker.join();
    // After the join nothing more is posted, so iterating until nothing is dispatched also brings
    // out surplus deliveries.
    while (g_main_context_iteration(context, FALSE)) {
    }

    ASSERT_EQ(delivered.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(delivered[i], i);
    for (const auto& id : threads) EXPECT_EQ(id, loop_thread);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

TEST(Dispatcher, NeverRunsATaskOnThePostingThread) {
    // Before the main loop runs, nothing owns the default context; a post from the worker must
    // still wait for the main thread instead of running where it was posted.
    GMainContext* context = g_main_context_default();
    Dispatcher dispatcher;
    bool ran = false;
    std::thread([&] { dispatcher.post([&] { ran = true; }); }).join();
    // The post has returned and the context has not been iterated since, so a true value here
    // could only come from the posting thread.
    EXPECT_FALSE(ran);
    while (g_main_context_iteration(context, FALSE)) {
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quilmora
