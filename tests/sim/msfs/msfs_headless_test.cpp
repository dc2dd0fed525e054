/*
 * Runs the built program as a child process and exchanges JSON lines with it. A test writes two
 * commands, the address and then the source; the program connects to the fake server or to a port
 * that refuses it, and the test reads lines until the expected one appears. Lines that do not
 * match are dropped for good, so the waits must follow the order in which the program prints.
 * Closing stdin ends the program, which must exit with 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "fake_simconnect_server.h"
#include "support/child_process.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::uint32_t kOpen = 0x01;
constexpr std::uint32_t kAddToDataDefinition = 0x0C;
constexpr std::uint32_t kRequestData = 0x0E;

// QUILMORA_BINARY overrides the path; the fallback is relative, so it depends on the working
// directory.
std::string binary() {
    const char* path = std::getenv("QUILMORA_BINARY");
    return path ? path : "build/quilmora";
}

// The program itself against a SimConnect server on a loopback port: the address is set with
// the command the page uses, then the source is picked.
class MsfsHeadless : public ::testing::Test {
protected:
    // Reads lines until one matches; false when the time is up.
    bool printed(
        const std::function<bool(const json&)>& matches,
        const std::function<void()>& meanwhile = [] {}) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            meanwhile();
            const auto line = child.read_line(100ms);
            // The false keeps parse from throwing on a line that is not JSON; matches then gets a
            // discarded value.
            if (line && matches(json::parse(*line, nullptr, false))) return true;
        }
        return false;
    }
    bool printed(const json& wanted) {
        return printed([&](const json& line) { return line == wanted; });
    }
    bool registered(int connection) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // That is 1 open + 17 definitions + 1 data request. Messages for the identity and the
            // liveness follow, hence no exact count. Reading a line serves as the pause between
            // checks, and whatever it reads is thrown away.
            if (server.messages_of(connection).size() >= 19) return true;
            child.read_line(50ms);
        }
        return false;
    }

    // Declared before the child, so it exists first and is destroyed last.
    testing::FakeSimConnectServer server;
    testing::ChildProcess child{std::vector<std::string>{binary(), "--headless"}};
};

TEST_F(MsfsHeadless, OpensRegistersAndTurnsDataIntoStates) {
    child.write_line(json{
        {"id", 1},
        {"command", "set_sim_address"},
        {"args", {{"source", "msfs"}, {"address", "127.0.0.1:" + std::to_string(server.port())}}}}
                         .dump());
    EXPECT_TRUE(printed(json::parse(R"({"id":1,"ok":true,"value":null})")));
    child.write_line(R"({"id":2,"command":"set_sim_source","args":{"source":"msfs"}})");

    ASSERT_TRUE(registered(1));
    std::array<double, 17> values{};
    values[2] = 1.0;  // parking brake set
    server.send_data(values);
    const auto sent = server.messages_of(1);
    EXPECT_EQ(sent[0].type, kOpen);
    EXPECT_EQ(sent[0].text(16, 256), "Quilmora");
    for (std::size_t i = 1; i <= 17; ++i) EXPECT_EQ(sent[i].type, kAddToDataDefinition) << i;
    EXPECT_EQ(sent[18].type, kRequestData);

    // Sent again in each round of the last wait, because the wait for sim-status may already have
    // consumed a state line that came from the first message.
    const auto send_data = [&] { server.send_data(values); };
    EXPECT_TRUE(printed(
        json::parse(R"({"event":"sim-status","payload":{"source":"msfs","connected":true}})")));
    EXPECT_TRUE(printed(
        [](const json& line) {
            return line.value("event", "") == "aircraft-state" &&
                   line["payload"].value("parkingBrake", false);
        },
        send_data));

    // Freshness and reopening after a quit are the provider's, stepped on a fake clock.
    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

// A wrong port, one bound here and never listening: the pilot reads that the connection was
// refused, with the address tried.
TEST_F(MsfsHeadless, AWrongPortPrintsThatTheConnectionWasRefused) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor closed(io);
    // Port 0 lets the system choose a free port, and the bound acceptor holds it so that no other
    // program takes it during the test. As listen is not called, a connection to it is refused.
    closed.open(boost::asio::ip::tcp::v4());
    closed.bind({boost::asio::ip::address_v4::loopback(), 0});
    const std::string address = "127.0.0.1:" + std::to_string(closed.local_endpoint().port());
    child.write_line(json{{"id", 1},
                          {"command", "set_sim_address"},
                          {"args", {{"source", "msfs"}, {"address", address}}}}
                         .dump());
    child.write_line(R"({"id":2,"command":"set_sim_source","args":{"source":"msfs"}})");
    EXPECT_TRUE(printed(json{{"event", "sim-connection"},
                             {"payload",
                              {{"source", "msfs"},
                               {"state", "disconnected"},
                               {"reason", "refused"},
                               {"address", address}}}}));
    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

}  // namespace
}  // namespace quilmora
