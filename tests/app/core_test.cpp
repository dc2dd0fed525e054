#include "app/core.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/headless_facilities.h"
#include "support/temp_folder.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A call from the window, as its page makes it.
std::future<CommandReply> call(Core& core, std::string_view command, json args) {
    auto answer = std::make_shared<std::promise<CommandReply>>();
    auto future = answer->get_future();
    dispatch(core.commands(), CallerRole::window, command, std::move(args), core.runners(),
             [answer](CommandReply reply) { answer->set_value(std::move(reply)); });
    return future;
}

// Let go when the test ends, whatever it found, so the core can join what waits on it.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> passage = opened.get_future().share();
    bool open = false;

    void let_through() {
        if (!std::exchange(open, true)) opened.set_value();
    }
    ~Gate() { let_through(); }
};

// A name server that answers only when the test lets it, however long that takes.
TEST(Core, ASaveIsNotHeldUpByAHostLookupThatHangs) {
    testing::TempFolder folder;
    Gate resolver;
    std::promise<void> looking;
    Core core({.data_folder = folder.path(), .look_up = [&](const std::string&) {
                   looking.set_value();
                   resolver.passage.wait();
                   return std::optional<std::string>("192.0.2.7");
               }});
    core.use_facilities(std::make_unique<HeadlessFacilities>(core.documents()));

    auto address = call(core, "set_sim_address", {{"source", "xplane"}, {"address", "sim-pc"}});
    looking.get_future().wait();
    auto saved = call(core, "storage_write", {{"key", "fdc:settings"}, {"text", "{}"}});
    // The bound only ends a failing run: a save queued behind the lookup would never come.
    ASSERT_EQ(saved.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(saved.get().ok());
    EXPECT_EQ(core.documents().read("fdc:settings"), "{}");
    EXPECT_EQ(address.wait_for(0s), std::future_status::timeout) << "the lookup still hangs";

    resolver.let_through();
    const auto set = address.get();
    EXPECT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(core.control()->address(SimSource::xplane)->text(), "192.0.2.7:49000");
}

// Quitting: the server and the worker running, a write waiting behind another.
TEST(Core, StoppingRunsTheQueuedWritesStopsTheServerAndTakesNoMoreCalls) {
    testing::TempFolder folder;
    Core core({.data_folder = folder.path()});
    core.use_facilities(std::make_unique<HeadlessFacilities>(core.documents()));
    auto server = core.add_server();
    ASSERT_TRUE(server->start("127.0.0.1", 0).ok());
    core.start_worker();

    Gate earlier_write;
    ASSERT_TRUE(core.runners().background.post([&] { earlier_write.passage.wait(); }));
    auto saved = call(core, "storage_write", {{"key", "fdc:settings"}, {"text", "{}"}});
    std::thread quitting([&] { core.stop(); });
    earlier_write.let_through();
    quitting.join();

    ASSERT_EQ(saved.wait_for(0s), std::future_status::ready);
    EXPECT_TRUE(saved.get().ok());
    EXPECT_EQ(core.documents().read("fdc:settings"), "{}");
    EXPECT_EQ(server->status()["serving"], false);
    auto late = call(core, "storage_write", {{"key", "fdc:settings"}, {"text", "{}"}});
    ASSERT_EQ(late.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(late.get().error(), kBusyError);
    core.stop();  // again: nothing more to do
}

}  // namespace
}  // namespace quilmora
