#include "app/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "sim/mock_provider.h"
#include "support/child_process.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;

TEST(HeadlessCommands, AnswersEveryLine) {
    auto control = std::make_shared<SimControl>();
    CommandTable table;
    add_core_commands(table, control, false);
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {R"({"id":1,"command":"set_sim_source","args":{"source":"xplane"}})",
         R"({"id":1,"ok":true,"value":null})"},
        {R"({"id":"a","command":"updates_enabled"})", R"({"id":"a","ok":true,"value":false})"},
        {R"({"id":2,"command":"set_sim_source","args":{}})",
         R"({"id":2,"ok":false,"error":"set_sim_source: argument \"source\" must be a string"})"},
        {R"({"id":3,"command":"set_sim_source","args":{"source":7}})",
         R"({"id":3,"ok":false,"error":"set_sim_source: argument \"source\" must be a string"})"},
        {R"({"id":4,"command":"reboot"})",
         R"({"id":4,"ok":false,"error":"unknown command \"reboot\""})"},
        {R"({"id":5})", R"({"id":5,"ok":false,"error":"\"command\" must be a string"})"},
        {"not json", R"({"id":null,"ok":false,"error":"a command line must be a JSON object"})"},
        {"[1,2]", R"({"id":null,"ok":false,"error":"a command line must be a JSON object"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_command_line(table, c.line).dump(), c.answer) << c.line;
    }
    EXPECT_EQ(control->selected(), SimSource::xplane);
}

std::string binary() {
    const char* path = std::getenv("QUILMORA_BINARY");
    return path ? path : "build/quilmora";
}

nlohmann::json next_json(testing::ChildProcess& child, std::chrono::milliseconds timeout) {
    const auto line = child.read_line(timeout);
    if (!line) return nullptr;
    return nlohmann::json::parse(*line, nullptr, false);
}

TEST(HeadlessProcess, EndOfInputEndsTheProcessCleanly) {
    testing::ChildProcess child({binary(), "--headless"});
    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

// Runs one whole mock cycle on the real clock: the start sequence, six states, then a switch.
TEST(HeadlessProcess, PublishesTheMockCycleAndObeysCommands) {
    testing::ChildProcess child({binary(), "--headless"});
    using nlohmann::json;
    const auto status = [](const char* source, bool connected) {
        return json{{"event", "sim-status"},
                    {"payload", {{"source", source}, {"connected", connected}}}};
    };
    const auto state = [](double x) {
        return json{{"event", "aircraft-state"},
                    {"payload", json::parse(to_json(mock_state_at(x)).dump())}};
    };

    EXPECT_EQ(next_json(child, 5s), status("mock", false));
    EXPECT_EQ(next_json(child, 5s), status("mock", true));
    EXPECT_EQ(next_json(child, 5s), state(0));
    for (double x : {2.0, 4.0, 6.0, 8.0, 10.0, 0.0}) {
        EXPECT_EQ(next_json(child, 8s), state(x)) << "x = " << x;
    }

    child.write_line(R"({"id":9,"command":"set_sim_source","args":{"source":"msfs"}})");
    EXPECT_EQ(next_json(child, 5s), json::parse(R"({"id":9,"ok":true,"value":null})"));
    EXPECT_EQ(next_json(child, 5s), status("msfs", false));

    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

}  // namespace
}  // namespace quilmora
