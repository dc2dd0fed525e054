#include "shell/navigation_guard.h"

#include "shell/navigation_policy.h"

namespace quilmora {

namespace {

using Opener = std::function<void(const std::string&)>;

void decide_navigation(WebKitPolicyDecision* decision, bool new_window, const Opener& opener) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    switch (uri ? navigation_verdict(uri, new_window) : NavigationVerdict::refuse) {
        case NavigationVerdict::stay:
        case NavigationVerdict::let_download:
            webkit_policy_decision_use(decision);
            return;
        case NavigationVerdict::open_outside:
            webkit_policy_decision_ignore(decision);
            opener(uri);
            return;
        case NavigationVerdict::refuse:
            webkit_policy_decision_ignore(decision);
            return;
    }
}

// A blob: or data: navigation that WebKit does not turn into a download would replace the page.
void decide_response(WebKitPolicyDecision* decision) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response_decision);
    const gchar* uri = webkit_uri_request_get_uri(request);
    if (!uri || !may_show_as_page(uri)) webkit_policy_decision_download(decision);
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                gpointer opener) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            decide_navigation(decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                              *static_cast<Opener*>(opener));
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            decide_response(decision);
            return FALSE;
    }
    return FALSE;
}

GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

void free_opener(gpointer opener, GClosure*) {
    delete static_cast<Opener*>(opener);
}

}  // namespace

void guard_navigation(WebKitWebView* view, Opener open_outside) {
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(decide),
                          new Opener(std::move(open_outside)), free_opener, GConnectFlags(0));
    g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
}

}  // namespace quilmora
