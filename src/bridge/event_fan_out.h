#pragma once

#include <memory>
#include <mutex>

#include "sim/event_sink.h"

namespace quilmora {

// Stands in for the page's event sink before the page exists: commands are installed before the
// window is made, and their events are only meaningful once it has loaded. Events published
// before `attach` are dropped, as events with no listener are.
class EventRelay final : public EventSink {
public:
    void attach(std::shared_ptr<EventSink> target);
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    std::mutex mutex_;
    std::shared_ptr<EventSink> target_;
};

}  // namespace quilmora
