#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/event_sink.h"
#include "controls/control_seams.h"

namespace quilmora::testing {

// Grabs whatever is not in `taken`, unless the whole session refuses; `press` plays a key.
class FakeGrabber final : public KeyGrabber {
public:
    std::optional<std::string> refusal;
    std::set<std::string> taken;
    std::map<std::string, std::function<void()>> grabbed;

    std::optional<std::string> unavailable() override { return refusal; }
    bool grab(const std::string& accelerator, std::function<void()> on_press) override {
        if (refusal || taken.contains(accelerator)) return false;
        grabbed[accelerator] = std::move(on_press);
        return true;
    }
    void release(const std::string& accelerator) override { grabbed.erase(accelerator); }
    void press(const std::string& accelerator) { grabbed.at(accelerator)(); }
};

// Hands out presses only while started, as the real source's thread would.
class FakeButtons final : public ButtonSource {
public:
    std::function<void(const ButtonPress&)> on_press;
    int starts = 0;

    void start(std::function<void(const ButtonPress&)> handler) override {
        on_press = std::move(handler);
        ++starts;
    }
    void stop() override { on_press = nullptr; }
    bool running() const { return static_cast<bool>(on_press); }
    void press(const std::string& device, int button) {
        if (on_press) on_press({device, button});
    }
};

struct RecordingSink final : EventSink {
    std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        events.emplace_back(std::string(event), payload);
    }
};

}  // namespace quilmora::testing
