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

// Hands out presses and controller counts only while started, as the real source's thread
// would; `connected` controllers are told at each start.
class FakeButtons final : public ButtonSource {
public:
    std::function<void(const ButtonPress&)> on_press;
    std::function<void(int)> on_controllers;
    int connected = 1;
    int starts = 0;

    void start(std::function<void(const ButtonPress&)> handler,
               std::function<void(int)> controllers) override {
        on_press = std::move(handler);
        on_controllers = std::move(controllers);
        ++starts;
        on_controllers(connected);
    }
    void stop() override {
        on_press = nullptr;
        on_controllers = nullptr;
    }
    bool running() const { return static_cast<bool>(on_press); }
    void press(const std::string& device, int button) {
        if (on_press) on_press({device, button});
    }
    void plug(int count) {
        connected = count;
        if (on_controllers) on_controllers(count);
    }
};

struct RecordingSink final : EventSink {
    std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        events.emplace_back(std::string(event), payload);
    }
};

}  // namespace quilmora::testing
