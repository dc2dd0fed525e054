#include "shell/page_events.h"

#include <string>

#include "shell/page_scripts.h"

namespace quilmora {

PageEvents::PageEvents(WebKitWebView* view, std::shared_ptr<Dispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)) {
    g_weak_ref_init(&view_, view);
}

PageEvents::~PageEvents() {
    g_weak_ref_clear(&view_);
}

void PageEvents::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    dispatcher_->post([this, script = emit_event_script(event, payload)] {
        auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
        if (!view) return;
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
        g_object_unref(view);
    });
}

}  // namespace quilmora
