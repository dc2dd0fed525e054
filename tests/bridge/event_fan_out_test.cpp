/*
 * Checks how EventFanOut spreads events over the sinks registered with it. A published event goes
 * to the current sinks, and add() also replays the latest sim-status to the newcomer before it
 * returns. A sink that throws does not keep the others from getting the event, and remove() takes
 * the subscription that add() returned.
 */
#include "bridge/event_fan_out.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quilmora {
namespace {

// Keeps each event as one text of name and payload. The ordered JSON keeps its keys in insertion
// order, so the text can be compared exactly.
class RecordingSink final : public EventSink {
public:
    std::vector<std::string> received;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        received.push_back(std::string(event) + " " + payload.dump());
    }
};

class RefusingSink final : public EventSink {
public:
    void publish(std::string_view, const nlohmann::ordered_json&) override {
        throw std::runtime_error("page gone");
    }
};

TEST(EventFanOut, HandsALatePageTheLatestLinkStatusButNoOlderEvents) {
    EventFanOut fan_out;
    // The replay leaves out this event and also the first sim-status, which the second one
    // replaces.
    fan_out.publish("update-progress", {{"event", "Finished"}});
    fan_out.publish("sim-status", {{"source", "mock"}, {"connected", false}});
    fan_out.publish("sim-status", {{"source", "mock"}, {"connected", true}});
    auto page = std::make_shared<RecordingSink>();
    fan_out.add(page);
    EXPECT_EQ(page->received,
              (std::vector<std::string>{R"(sim-status {"source":"mock","connected":true})"}));
}

TEST(EventFanOut, SendsEachEventToEveryPageUntilItIsRemoved) {
    EventFanOut fan_out;
    auto window = std::make_shared<RecordingSink>();
    auto screen = std::make_shared<RecordingSink>();
    // If this sink's exception left publish(), the test would fail before it could check the other
    // two.
    fan_out.add(std::make_shared<RefusingSink>());
    fan_out.add(window);
    const auto subscription = fan_out.add(screen);
    fan_out.publish("document-changed", {{"key", "fdc:checklist"}});
    fan_out.remove(subscription);
    fan_out.publish("devices-changed", nlohmann::ordered_json::array());
    EXPECT_EQ(window->received,
              (std::vector<std::string>{R"(document-changed {"key":"fdc:checklist"})",
                                        "devices-changed []"}));
    EXPECT_EQ(screen->received,
              (std::vector<std::string>{R"(document-changed {"key":"fdc:checklist"})"}));
}

}  // namespace
}  // namespace quilmora
