#include "bridge/event_relay.h"

namespace quilmora {

void EventRelay::attach(std::shared_ptr<EventSink> target) {
    const std::lock_guard lock(mutex_);
    target_ = std::move(target);
}

void EventRelay::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    std::shared_ptr<EventSink> target;
    {
        const std::lock_guard lock(mutex_);
        target = target_;
    }
    if (target) target->publish(event, payload);
}

}  // namespace quilmora
