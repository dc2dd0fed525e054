/*
 * Passes a published event to the current targets and replays the remembered ones to a target as
 * it is added. One mutex guards the targets, the latest payloads and the next number. Both paths
 * copy what they need under it and deliver after letting it go, so a slow target does not hold up
 * add or remove.
 */
#include "bridge/event_fan_out.h"

#include <exception>
#include <vector>

namespace quilmora {

namespace {

bool is_remembered(std::string_view event) {
    return event == kSimStatusEvent || event == kSimConnectionEvent || event == kAircraftStateEvent;
}

// One page that cannot take an event must not keep it from the others.
void deliver(EventSink& target, std::string_view event, const nlohmann::ordered_json& payload) {
    try {
        target.publish(event, payload);
    } catch (const std::exception&) {
    }
}

}  // namespace

EventFanOut::Subscription EventFanOut::add(std::shared_ptr<EventSink> target) {
    std::map<std::string, nlohmann::ordered_json, std::less<>> latest;
    Subscription subscription = 0;
    {
        const std::lock_guard lock(mutex_);
        subscription = next_++;
        // Registered and copied under one lock: an event published earlier is in the copy, a later
        // one finds the target in the map.
        targets_.emplace(subscription, target);
        latest = latest_;
    }
    for (const auto& [event, payload] : latest) deliver(*target, event, payload);
    return subscription;
}

void EventFanOut::remove(Subscription subscription) {
    const std::lock_guard lock(mutex_);
    targets_.erase(subscription);
}

void EventFanOut::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    // Shared pointers are copied, so a target removed meanwhile stays alive and may still get this
    // event.
    std::vector<std::shared_ptr<EventSink>> targets;
    {
        const std::lock_guard lock(mutex_);
        if (is_remembered(event)) latest_.insert_or_assign(std::string(event), payload);
        for (const auto& [_, target] : targets_) targets.push_back(target);
    }
    for (const auto& target : targets) deliver(*target, event, payload);
}

}  // namespace quilmora
