#include "shell/page_scripts.h"

#include "desktop/url_policy.h"

namespace quilmora {

namespace {

// OPENABLE_PROTOCOLS stands for the openable schemes as the URL API writes them ("https:").
constexpr std::string_view kLinkInterception = R"js((() => {
  const openable = new Set(OPENABLE_PROTOCOLS);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let address;
    try {
      address = new URL(link.href);
    } catch {
      return;
    }
    if (!openable.has(address.protocol)) return;
    event.preventDefault();
    window.webkit.messageHandlers.core
      .postMessage({ cmd: "open_url", args: { url: address.href } })
      .catch(() => {});
  });
})();
)js";

// Page text is arbitrary UTF-8; never let one bad byte stop the whole script.
std::string dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string_view link_interception_script() {
    static const std::string script = [] {
        nlohmann::json protocols = nlohmann::json::array();
        for (const auto& scheme : openable_schemes()) protocols.push_back(scheme + ":");
        std::string text(kLinkInterception);
        const std::string_view marker = "OPENABLE_PROTOCOLS";
        text.replace(text.find(marker), marker.size(), protocols.dump());
        return text;
    }();
    return script;
}

std::string stored_documents_script(const LoadedDocuments& documents) {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    for (const auto& [key, text] : documents.texts) texts[key] = text;
    nlohmann::ordered_json set_aside = nlohmann::ordered_json::array();
    for (const auto& copy : documents.set_aside) {
        set_aside.push_back(
            {{"key", copy.key}, {"copy", copy.copy.string()}, {"reason", copy.reason}});
    }
    return "window.__quilmoraStored = " + dump(texts) +
           ";\nwindow.__quilmoraSetAside = " + dump(set_aside) + ";";
}

std::string_view emit_event_function() {
    return "window.__quilmora?.emit(event, JSON.parse(payload));";
}

std::string event_payload_text(const nlohmann::ordered_json& payload) {
    return dump(payload);
}

}  // namespace quilmora
