#include "shell/navigation_guard.h"

#include <array>
#include <string>
#include <string_view>

#include "desktop/url_policy.h"

namespace quilmora {

namespace {

// The application's own scheme plus the in-page schemes downloads and blank frames use.
bool stays_in_application(std::string_view uri) {
    static constexpr std::array<std::string_view, 4> kSchemes{"app", "about", "blob", "data"};
    const std::string scheme = url_scheme(uri);
    for (const auto known : kSchemes) {
        if (scheme == known) return true;
    }
    return false;
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = webkit_uri_request_get_uri(request);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri ||
        !stays_in_application(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

}  // namespace

void guard_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
}

}  // namespace quilmora
