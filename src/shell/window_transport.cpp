/*
 * Receives script messages from the page, turns each into a command and sends back one reply. A
 * message is serialised to JSON and parsed; a parse error is answered immediately, and a valid
 * request goes to dispatch with a callback that owns what the answer needs. That callback replies
 * directly on the main thread and posts from any other, because the WebKit and JavaScript objects
 * belong to the main thread. The signal holds this object's address, so it must outlive the
 * signal's use.
 */
#include "shell/window_transport.h"

#include <string>
#include <thread>
#include <variant>

#include "bridge/bridge_message.h"

namespace quilmora {

namespace {

// Must match the detail after "::" in the signal name connected below, or messages would arrive
// without reaching the handler.
constexpr const char* kHandlerName = "core";

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const CommandReply& answer) {
    if (!answer.ok()) {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
        return;
    }
    // Compact output; invalid UTF-8 is replaced with U+FFFD, where the default error handler would
    // throw.
    const std::string json =
        answer.value().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_from_json(context, json.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Holds the reply and its context until the answer is sent, which happens once: at once on the
// main thread, else through the dispatcher onto it.
class LaterReply {
public:
    LaterReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}

    // Releases the references taken in the constructor. Copies of this object share them without
    // adding more, so only one copy may send, and only once.
    void send(CommandReply answer) const {
        send_reply(reply_, context_, answer);
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }

    // A reply posted after the main loop has ended is simply never sent.
    void send(Dispatcher& dispatcher, CommandReply answer) const {
        dispatcher.post([later = *this, answer = std::move(answer)] { later.send(answer); });
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

std::string message_json(JSCValue* value) {
    // A value with no JSON form, such as undefined, gives null here; the text "null" still lets
    // the parser decide what to answer.
    gchar* text = jsc_value_to_json(value, 0);
    std::string json = text ? text : "null";
    g_free(text);
    return json;
}

}  // namespace

WindowTransport::WindowTransport(WebKitUserContentManager* scripts, const CommandTable& table,
                                 std::shared_ptr<Dispatcher> dispatcher, CallRunners runners)
    : table_(table), dispatcher_(std::move(dispatcher)), runners_(std::move(runners)) {
    // Connected before the handler is registered, so no message can arrive without a listener.
    g_signal_connect(scripts, "script-message-with-reply-received::core",
                     G_CALLBACK(&WindowTransport::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kHandlerName,
                                                                           nullptr);
}

gboolean WindowTransport::on_message(WebKitUserContentManager*, JSCValue* value,
                                     WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<WindowTransport*>(self)->handle(value, reply);
    // TRUE tells WebKit the reply is taken care of, even when it is sent later.
    return TRUE;
}

void WindowTransport::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
    // Borrowed from the value; LaterReply takes its own reference for answers that come after this
    // call.
    JSCContext* context = jsc_value_get_context(value);
    auto parsed = parse_bridge_message(message_json(value));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        send_reply(reply, context, CommandReply::failure(*error));
        return;
    }
    auto request = std::get<BridgeRequest>(std::move(parsed));
    // A call may end after the window has closed: the answer holds everything it uses.
    auto answer = [later = LaterReply(reply, context), dispatcher = dispatcher_,
                   main = main_thread_](CommandReply result) {
        if (std::this_thread::get_id() == main) {
            later.send(std::move(result));
        } else {
            later.send(*dispatcher, std::move(result));
        }
    };
    dispatch(table_, CallerRole::window, request.command, std::move(request.args), runners_,
             std::move(answer));
}

}  // namespace quilmora
