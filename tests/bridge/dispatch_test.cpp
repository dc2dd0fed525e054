/*
 * Runs dispatch() against working queues and checks on which thread each kind of command executes
 * and which error comes back when it cannot run. The handlers reply with the id of their own
 * thread, so comparing replies shows where the work went. Transport joins a command table with the
 * four runners, and its call() turns the callback answer into a blocking one. The second test
 * closes the runners to show that role and name are checked first.
 */
#include "bridge/dispatch.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

namespace quilmora {
namespace {

using nlohmann::json;

// Each command answers with the thread it ran on; "pilot_only" is refused to second screens.
struct Transport {
    // The test commands need entries here, since a command without one is refused to every role.
    // This member must stay above table, which is built from it.
    RoleTable roles = caller_roles()
                          .with("quick", kEveryRole)
                          .with("write", kEveryRole)
                          .with("look_up", kEveryRole)
                          .with("download", kEveryRole)
                          .with("pilot_only", kPilotOnly);
    CommandTable table{roles};
    LongCalls long_calls;
    BackgroundQueue lookups;
    BackgroundQueue background;
    std::thread::id background_thread, lookup_thread;
    bool quick_taken = true;
    int quick_asked = 0;
    // Runs the task at once on the caller's thread. With quick_taken off it counts the request and
    // returns false without running it, which dispatch() answers as busy.
    QuickRunner quick = [this](std::function<void()> task) {
        ++quick_asked;
        if (!quick_taken) return false;
        task();
        return true;
    };

    Transport() {
        const auto here = [](const json&) {
            std::ostringstream id;
            id << std::this_thread::get_id();
            return CommandReply::success(id.str());
        };
        table.add("quick", here);
        table.add("pilot_only", here, CommandThread::background);
        table.add("write", here, CommandThread::background);
        table.add("look_up", here, CommandThread::lookup);
        table.add("download", here, CommandThread::long_running);
    }

    CommandReply call(std::string_view command, CallerRole role = CallerRole::window) {
        // The callback refers to this local promise, which works because get() holds the frame
        // until the answer is set, on whichever thread that happens.
        std::promise<CommandReply> answer;
        auto future = answer.get_future();
        dispatch(table, role, command, json::object(),
                 CallRunners{quick, background, lookups, long_calls},
                 [&answer](CommandReply reply) { answer.set_value(std::move(reply)); });
        return future.get();
    }
    // The thread a runner's tasks run on.
    static std::string thread_of(BackgroundQueue& queue) {
        // A task on the queue reports its own thread, streamed the same way as the handlers'
        // replies so that the texts compare.
        std::promise<std::string> id;
        EXPECT_TRUE(queue.post([&id] {
            std::ostringstream text;
            text << std::this_thread::get_id();
            id.set_value(text.str());
        }));
        return id.get_future().get();
    }
};

std::string this_thread() {
    std::ostringstream id;
    id << std::this_thread::get_id();
    return id.str();
}

TEST(Dispatch, RunsEachCallWhereItsCommandSays) {
    Transport transport;
    const auto writes = Transport::thread_of(transport.background);
    const auto lookups = Transport::thread_of(transport.lookups);
    EXPECT_NE(writes, lookups);
    EXPECT_EQ(transport.call("quick").value(), this_thread());
    EXPECT_EQ(transport.call("write").value(), writes);
    EXPECT_EQ(transport.call("look_up").value(), lookups);
    const auto download = transport.call("download").value();
    EXPECT_NE(download, this_thread());
    EXPECT_NE(download, writes);
    EXPECT_NE(download, lookups);
}

TEST(Dispatch, ARefusedCallTakesNoPlaceInAnyRunner) {
    Transport transport;
    transport.quick_taken = false;
    // With these two runners closed, a call that reached one would answer kBusyError, so a role or
    // name error proves that the check came first.
    transport.background.stop();
    EXPECT_EQ(transport.call("pilot_only", CallerRole::second_screen).error(),
              "pilot_only: not for " + std::string(caller_role_name(CallerRole::second_screen)));
    EXPECT_EQ(transport.call("reboot").error(), R"(unknown command "reboot")");
    EXPECT_EQ(transport.quick_asked, 0);
    // A runner that takes no more: the core is busy.
    EXPECT_EQ(transport.call("quick").error(), kBusyError);
    EXPECT_EQ(transport.call("write").error(), kBusyError);
    // After leave() a long-running call gets no thread, and its error differs from kBusyError.
    transport.long_calls.leave();
    EXPECT_EQ(transport.call("download").error(), "cannot start a thread: the program is ending");
}

}  // namespace
}  // namespace quilmora
