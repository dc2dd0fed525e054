#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "support/child_process.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string binary() {
    const char* path = std::getenv("QUILMORA_BINARY");
    return path ? path : "build/quilmora";
}

// This build has no SimConnect library, so the source reports not connected and stays quiet.
TEST(MsfsHeadless, SelectingMsfsWithoutTheLibraryPublishesOneStatusAndThenNothing) {
    testing::ChildProcess child({binary(), "--headless"});
    child.write_line(R"({"id":1,"command":"set_sim_source","args":{"source":"msfs"}})");

    const json reply = json::parse(R"({"id":1,"ok":true,"value":null})");
    const json status =
        json::parse(R"({"event":"sim-status","payload":{"source":"msfs","connected":false}})");
    // The reply and the switch come from different threads, in either order; the mock source's
    // start-up lines come before the switch.
    bool replied = false;
    bool switched = false;
    while (!(replied && switched)) {
        const auto line = child.read_line(5s);
        ASSERT_TRUE(line.has_value()) << "replied " << replied << ", switched " << switched;
        const json message = json::parse(*line, nullptr, false);
        if (message == reply) {
            replied = true;
        } else if (message == status) {
            switched = true;
        } else {
            EXPECT_FALSE(switched) << "after the switch: " << *line;
        }
    }

    const auto extra = child.read_line(3s);
    EXPECT_FALSE(extra.has_value()) << *extra;
    child.close_stdin();
    EXPECT_EQ(child.wait(5s), 0);
}

}  // namespace
}  // namespace quilmora
