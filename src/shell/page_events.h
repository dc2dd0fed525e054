#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/event_sink.h"
#include "shell/dispatcher.h"

namespace quilmora {

// Hands one event to the page in `view` now, its payload already JSON text. Main thread only.
void emit_page_event(WebKitWebView* view, const std::string& event, const std::string& payload);

// Carries the worker's events into the page's window.__quilmora.emit, from any thread. An event
// that cannot be delivered (page not ready, window gone) is dropped.
class PageEvents final : public EventSink {
public:
    PageEvents(WebKitWebView* view, std::shared_ptr<Dispatcher> dispatcher);
    ~PageEvents() override;
    PageEvents(const PageEvents&) = delete;
    PageEvents& operator=(const PageEvents&) = delete;

    void publish(std::string_view event, const nlohmann::ordered_json& payload) override;

private:
    GWeakRef view_;  // read on the main thread only
    std::shared_ptr<Dispatcher> dispatcher_;
};

}  // namespace quilmora
