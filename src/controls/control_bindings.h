#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/event_sink.h"
#include "controls/control_action.h"
#include "controls/control_seams.h"

namespace quilmora {

inline constexpr std::string_view kControlActionEvent = "control-action";
inline constexpr std::string_view kControlCapturedEvent = "control-captured";
// A capture that cannot end with a press: {"action", "reason": "no-controller"}.
inline constexpr std::string_view kControlCaptureFailedEvent = "control-capture-failed";

// What one action is bound to; either may be missing.
struct ActionBinding {
    std::optional<std::string> key;  // an accelerator, "<Control><Alt>space"
    std::optional<ButtonPress> button;
};

// The pilot's choice, as the page stores it with its settings. Both are off until turned on.
struct ControlSettings {
    bool keys = false;
    bool buttons = false;
    std::map<ControlAction, ActionBinding> bindings;
};

// Turns global keys and controller buttons into one "control-action" event for the page. Key
// presses and the settings come on the window's main thread, button presses on the source's own
// thread; the lock covers what both read.
class ControlBindings {
public:
    ControlBindings(std::unique_ptr<KeyGrabber> keys, std::unique_ptr<ButtonSource> buttons,
                    std::shared_ptr<EventSink> events);
    ~ControlBindings();
    ControlBindings(const ControlBindings&) = delete;
    ControlBindings& operator=(const ControlBindings&) = delete;

    // Grabs the keys and listens to the buttons as asked. Answers what took effect:
    // {"keys": {"active", "unavailable": reason or null, "refused": [accelerators]},
    //  "buttons": {"active"}}.
    nlohmann::ordered_json apply(ControlSettings settings);
    // The next button pressed is bound to `action` (and told as "control-captured") instead of
    // acting; buttons are listened to until then even when they are off. With no controller
    // connected, or once the last one goes, the capture ends as "control-capture-failed"; the
    // source keeps running until the page stops the capture or the buttons.
    void start_capture(ControlAction action);
    void stop_capture();

    void on_button(const ButtonPress& press);
    void on_controllers(int count);

private:
    void release_keys();
    void update_listening();
    void publish_action(ControlAction action);
    void publish_no_controller(ControlAction action);

    std::unique_ptr<KeyGrabber> keys_;
    std::unique_ptr<ButtonSource> buttons_;
    std::shared_ptr<EventSink> events_;

    std::vector<std::string> grabbed_;  // main thread only
    bool listening_ = false;            // main thread only

    std::mutex mutex_;
    ControlSettings settings_;
    std::optional<ControlAction> capturing_;
    std::optional<int> controllers_;  // unknown until the running source tells
};

}  // namespace quilmora
