/*
 * Grabs global keys and listens to controller buttons as the settings ask, and publishes what they
 * trigger. apply replaces the settings and the grabs, while start_capture diverts the next press
 * into a binding. Both rely on update_listening, which compares what is wanted with listening_ and
 * starts or stops the source. The source reports back through on_button and on_controllers. These
 * change shared state under the mutex and publish only after releasing it, so a sink that calls
 * back in does not meet a held lock.
 */
#include "controls/control_bindings.h"

#include <utility>

namespace quilmora {

ControlBindings::ControlBindings(std::unique_ptr<KeyGrabber> keys,
                                 std::unique_ptr<ButtonSource> buttons,
                                 std::shared_ptr<EventSink> events)
    : keys_(std::move(keys)), buttons_(std::move(buttons)), events_(std::move(events)) {}

// The key and button callbacks hold a pointer to this object, so both are let go before its
// members are destroyed.
ControlBindings::~ControlBindings() {
    release_keys();
    if (listening_) buttons_->stop();
}

nlohmann::ordered_json ControlBindings::apply(ControlSettings settings) {
    {
        std::scoped_lock lock(mutex_);
        // The steps below read the parameter, so only this copy needs the lock. capturing_ is left
        // alone: a capture under way survives new settings.
        settings_ = settings;
    }
    // The old grabs go first, so an accelerator kept in the new settings can be grabbed again.
    release_keys();
    nlohmann::ordered_json refused = nlohmann::ordered_json::array();
    std::optional<std::string> unavailable;
    if (settings.keys) {
        unavailable = keys_->unavailable();
        for (const auto& [action, binding] : settings.bindings) {
            // When the grabber is unavailable no key is tried, so "refused" stays empty and only
            // the reason is told.
            if (unavailable || !binding.key) continue;
            if (keys_->grab(*binding.key, [this, action] { publish_action(action); })) {
                grabbed_.push_back(*binding.key);
            } else {
                refused.push_back(*binding.key);
            }
        }
    }
    update_listening();
    nlohmann::ordered_json keys{{"active", !grabbed_.empty()},
                                {"unavailable", unavailable ? nlohmann::ordered_json(*unavailable)
                                                            : nlohmann::ordered_json(nullptr)},
                                {"refused", std::move(refused)}};
    return {{"keys", std::move(keys)}, {"buttons", {{"active", settings.buttons}}}};
}

void ControlBindings::start_capture(ControlAction action) {
    bool none = false;
    {
        std::scoped_lock lock(mutex_);
        // An unknown count is not zero: an empty optional compares unequal to 0, so the capture
        // goes on and the source is started to find out.
        none = controllers_ == 0;
        if (none) {
            capturing_.reset();
        } else {
            capturing_ = action;
        }
    }
    if (none) {
        publish_no_controller(action);
        return;
    }
    update_listening();
}

void ControlBindings::stop_capture() {
    {
        std::scoped_lock lock(mutex_);
        capturing_.reset();
    }
    update_listening();
}

void ControlBindings::on_button(const ButtonPress& press) {
    std::optional<ControlAction> acted;
    std::optional<ControlAction> captured;
    {
        std::scoped_lock lock(mutex_);
        if (capturing_) {
            // Taking the action out ends the capture, so one press binds once and does not also
            // act.
            captured = std::exchange(capturing_, std::nullopt);
            // A button does one thing: it leaves whichever action had it before.
            for (auto& [action, binding] : settings_.bindings) {
                if (binding.button == press) binding.button.reset();
            }
            // If tick_item had this button and next_item is being captured, tick_item has just
            // lost it and next_item gets it here, keeping its own key.
            settings_.bindings[*captured].button = press;
        } else if (settings_.buttons) {
            for (const auto& [action, binding] : settings_.bindings) {
                // The loop runs on after a match, so with one button on two actions the later in
                // enum order wins: tick_item and next_phase give next_phase.
                if (binding.button == press) acted = action;
            }
        }
    }
    if (captured) {
        events_->publish(
            kControlCapturedEvent,
            {{"action", to_string(*captured)}, {"device", press.device}, {"button", press.button}});
    }
    if (acted) publish_action(*acted);
}

void ControlBindings::on_controllers(int count) {
    std::optional<ControlAction> failed;
    {
        std::scoped_lock lock(mutex_);
        controllers_ = count;
        if (count == 0) failed = std::exchange(capturing_, std::nullopt);
    }
    if (failed) publish_no_controller(*failed);
}

void ControlBindings::release_keys() {
    for (const auto& accelerator : grabbed_) keys_->release(accelerator);
    grabbed_.clear();
}

// The source runs only while buttons act or one is being captured, so a pilot who never turns
// them on has no device opened.
void ControlBindings::update_listening() {
    bool wanted = false;
    {
        std::scoped_lock lock(mutex_);
        wanted = settings_.buttons || capturing_.has_value();
    }
    if (wanted == listening_) return;
    listening_ = wanted;
    if (wanted) {
        buttons_->start([this](const ButtonPress& press) { on_button(press); },
                        [this](int count) { on_controllers(count); });
    } else {
        // Stopped without the lock, since the source's callbacks take it. The count is forgotten
        // afterwards, or an old zero would make the next capture fail before the source could look
        // again.
        buttons_->stop();
        std::scoped_lock lock(mutex_);
        controllers_.reset();
    }
}

void ControlBindings::publish_action(ControlAction action) {
    events_->publish(kControlActionEvent, {{"action", to_string(action)}});
}

void ControlBindings::publish_no_controller(ControlAction action) {
    events_->publish(kControlCaptureFailedEvent,
                     {{"action", to_string(action)}, {"reason", "no-controller"}});
}

}  // namespace quilmora
