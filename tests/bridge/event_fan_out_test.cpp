#include "bridge/event_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quilmora {
namespace {

class RecordingSink final : public EventSink {
public:
    std::vector<std::string> received;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        received.push_back(std::string(event) + " " + payload.dump());
    }
};

TEST(EventRelay, DropsEventsUntilThePageSinkIsAttachedThenForwardsThem) {
    EventRelay relay;
    relay.publish("update-progress", {{"event", "Finished"}});
    auto sink = std::make_shared<RecordingSink>();
    relay.attach(sink);
    relay.publish("update-progress", {{"event", "Started"}, {"contentLength", nullptr}});
    EXPECT_EQ(
        sink->received,
        (std::vector<std::string>{R"(update-progress {"event":"Started","contentLength":null})"}));
}

}  // namespace
}  // namespace quilmora
