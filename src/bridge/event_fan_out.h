#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/event_sink.h"

namespace quilmora {

// Every event goes to every page: the window's and each connected screen's. Events published
// while no page listens are dropped, except the latest link status and aircraft state, which a
// page that joins later is handed first, so it never shows a link it has not heard of.
class EventFanOut final : public EventSink {
public:
    using Subscription = std::uint64_t;

    Subscription add(std::shared_ptr<EventSink> target);
    void remove(Subscription subscription);
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    std::mutex mutex_;
    std::map<Subscription, std::shared_ptr<EventSink>> targets_;
    std::map<std::string, nlohmann::ordered_json, std::less<>> latest_;
    Subscription next_ = 1;
};

}  // namespace quilmora
