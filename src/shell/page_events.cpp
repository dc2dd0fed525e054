#include "shell/page_events.h"

#include <string>

#include "shell/page_scripts.h"

namespace quilmora {

void emit_page_event(WebKitWebView* view, const std::string& event, const std::string& payload) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "event", "s", event.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload.c_str());
    const auto body = emit_event_function();
    webkit_web_view_call_async_javascript_function(
        view, body.data(), static_cast<gssize>(body.size()), g_variant_dict_end(&arguments),
        nullptr, nullptr, nullptr, nullptr, nullptr);
}

PageEvents::PageEvents(WebKitWebView* view, std::shared_ptr<Dispatcher> dispatcher)
    : dispatcher_(std::move(dispatcher)) {
    g_weak_ref_init(&view_, view);
}

PageEvents::~PageEvents() {
    g_weak_ref_clear(&view_);
}

void PageEvents::publish(std::string_view event, const nlohmann::ordered_json& payload) {
    dispatcher_->post([this, event = std::string(event), payload = event_payload_text(payload)] {
        auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
        if (!view) return;
        emit_page_event(view, event, payload);
        g_object_unref(view);
    });
}

}  // namespace quilmora
