#include "app/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/core_commands.h"
#include "sim/mock_provider.h"
#include "sim/provider_factory.h"
#include "sim/worker.h"
#include "support/child_process.h"
#include "support/fake_clock.h"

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
        {"not json",
         R"({"id":null,"ok":false,"error":"a command line must be a JSON object: it is not JSON"})"},
        {"[1,2]", R"({"id":null,"ok":false,"error":"a command line must be a JSON object"})"},
        {R"({"id":6,"command":"watch_variables","args":{"variables":[{"key":"fuel","xplane":"sim/fuel[0]"}]}})",
         R"({"id":6,"ok":true,"value":null})"},
        {R"({"id":7,"command":"watch_variables","args":{"variables":[{"key":"gear.down","msfs":"GEAR"}]}})",
         R"({"id":7,"ok":false,"error":"watch_variables: variable 1 (\"gear.down\"): the key is a standard variable's"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer_command_line(table, c.line).dump(), c.answer) << c.line;
    }
    EXPECT_EQ(control->selected(), SimSource::xplane);
    EXPECT_EQ(*control->watched(), (WatchedVariables{{"fuel", "sim/fuel[0]", std::nullopt}}));
}

// Lines that once crashed the program or ran a command the line did not fully say.
TEST(HeadlessCommands, RefusesLinesWithANulOrDeepNesting) {
    auto control = std::make_shared<SimControl>();
    CommandTable table;
    add_core_commands(table, control, false);
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string with_nul =
        std::string(R"({"id":1,"command":"set_sim_source","args":{"source":"xplane"}})") + '\0' +
        "trailing";
    EXPECT_EQ(answer_command_line(table, deep).dump(),
              R"({"id":null,"ok":false,"error":"a command line must be a JSON object: )"
              R"(it nests deeper than 128 levels"})");
    EXPECT_EQ(answer_command_line(table, with_nul).dump(),
              R"({"id":null,"ok":false,"error":"a command line must be a JSON object: )"
              R"(it holds a NUL byte"})");
    EXPECT_EQ(control->selected(), SimSource::mock);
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

// Headless output on a fake clock: the worker, the real mock and MSFS providers and the line
// writer as the program wires them, stepped pass by pass instead of waiting a real cycle.
class HeadlessOnFakeTime : public ::testing::Test {
protected:
    std::vector<nlohmann::json> lines_after_passes(int passes) {
        for (int i = 0; i < passes; ++i) worker_.pass();
        std::vector<nlohmann::json> lines;
        std::string line;
        while (std::getline(out_, line)) lines.push_back(nlohmann::json::parse(line));
        out_.clear();
        return lines;
    }
    void command(const std::string& line) {
        std::istringstream in(line + "\n");
        serve_command_lines(table_, in, writer_);
    }

    testing::FakeClock clock_;
    testing::FakeSleeper sleeper_{clock_};
    std::stringstream out_;
    JsonLineWriter writer_{out_};
    std::shared_ptr<SimControl> control_ = std::make_shared<SimControl>();
    CommandTable table_ = [this] {
        CommandTable table;
        add_core_commands(table, control_, false);
        return table;
    }();
    SimWorker worker_{control_, writer_,
                      [this](SimSource source, const std::optional<SimAddress>& address) {
                          return make_provider(source, clock_, address);
                      },
                      sleeper_};
};

nlohmann::json status_line(const char* source, bool connected) {
    return {{"event", "sim-status"}, {"payload", {{"source", source}, {"connected", connected}}}};
}

nlohmann::json connection_line(const char* source, const char* state, const char* reason) {
    return {{"event", "sim-connection"},
            {"payload",
             {{"source", source}, {"state", state}, {"reason", reason}, {"address", nullptr}}}};
}

nlohmann::json state_line(double x) {
    return {{"event", "aircraft-state"},
            {"payload", nlohmann::json::parse(to_json(mock_state_at(x)).dump())}};
}

TEST_F(HeadlessOnFakeTime, PrintsOneWholeMockCycleThenObeysASwitch) {
    // 150 passes of 100 ms: the start sequence, then each state as the cycle reaches it.
    std::vector<nlohmann::json> expected{
        status_line("mock", false), connection_line("mock", "connecting", "no-data-yet"),
        status_line("mock", true), connection_line("mock", "connected", "connected"),
        state_line(0)};
    for (double x : {2.0, 4.0, 6.0, 8.0, 10.0, 0.0}) expected.push_back(state_line(x));
    EXPECT_EQ(lines_after_passes(151), expected);

    command(R"({"id":9,"command":"set_sim_source","args":{"source":"msfs"}})");
    EXPECT_EQ(lines_after_passes(1),
              (std::vector<nlohmann::json>{
                  nlohmann::json::parse(R"({"id":9,"ok":true,"value":null})"),
                  status_line("msfs", false), connection_line("msfs", "connecting", "no-data-yet"),
                  connection_line("msfs", "disconnected", "no-answer")}));
}

// This build has no SimConnect library, so the source reports not connected, says that nothing
// answers, and stays quiet.
TEST_F(HeadlessOnFakeTime, MsfsWithoutTheLibraryPrintsOneStatusAndThenNothing) {
    lines_after_passes(1);
    command(R"({"id":1,"command":"set_sim_source","args":{"source":"msfs"}})");
    EXPECT_EQ(lines_after_passes(1),
              (std::vector<nlohmann::json>{
                  nlohmann::json::parse(R"({"id":1,"ok":true,"value":null})"),
                  status_line("msfs", false), connection_line("msfs", "connecting", "no-data-yet"),
                  connection_line("msfs", "disconnected", "no-answer")}));
    EXPECT_THAT(lines_after_passes(50), ::testing::IsEmpty());
}

// The program itself: the start sequence comes at once, commands are answered, end of input
// ends it. What the link publishes over time is covered on the fake clock above.
TEST(HeadlessProcess, StartsTheMockLinkAnswersCommandsAndEndsWithItsInput) {
    testing::ChildProcess child({binary(), "--headless"});
    EXPECT_EQ(next_json(child, 5s), status_line("mock", false));
    EXPECT_EQ(next_json(child, 5s), connection_line("mock", "connecting", "no-data-yet"));
    EXPECT_EQ(next_json(child, 5s), status_line("mock", true));
    EXPECT_EQ(next_json(child, 5s), connection_line("mock", "connected", "connected"));
    EXPECT_EQ(next_json(child, 5s), state_line(0));

    child.write_line(R"({"id":9,"command":"updates_enabled"})");
    // A mock state may come first if the cycle moves on meanwhile.
    nlohmann::json reply;
    do {
        reply = next_json(child, 5s);
    } while (reply.contains("event") && reply["event"] == "aircraft-state");
    EXPECT_EQ(reply, nlohmann::json::parse(R"({"id":9,"ok":true,"value":false})"));

    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

}  // namespace
}  // namespace quilmora
