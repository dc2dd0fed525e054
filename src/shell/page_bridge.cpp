#include "shell/page_bridge.h"

#include <string>
#include <system_error>
#include <thread>
#include <variant>

#include "bridge/bridge_message.h"

namespace quilmora {

namespace {

constexpr const char* kHandlerName = "core";

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const CommandReply& answer) {
    if (!answer.ok) {
        webkit_script_message_reply_return_error_message(reply, answer.error.c_str());
        return;
    }
    const std::string json =
        answer.value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_from_json(context, json.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Answers from another thread: the reply and its context are held until the main thread sends
// the answer, which happens once.
class LaterReply {
public:
    LaterReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}

    void send(Dispatcher& dispatcher, CommandReply answer) const {
        dispatcher.post([reply = reply_, context = context_, answer = std::move(answer)] {
            send_reply(reply, context, answer);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

std::string message_json(JSCValue* value) {
    gchar* text = jsc_value_to_json(value, 0);
    std::string json = text ? text : "null";
    g_free(text);
    return json;
}

}  // namespace

PageBridge::PageBridge(WebKitUserContentManager* scripts, const CommandTable& table,
                       std::shared_ptr<Dispatcher> dispatcher, BackgroundQueue& queue)
    : table_(table), dispatcher_(std::move(dispatcher)), queue_(queue) {
    g_signal_connect(scripts, "script-message-with-reply-received::core",
                     G_CALLBACK(&PageBridge::on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kHandlerName,
                                                                           nullptr);
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<PageBridge*>(self)->handle(value, reply);
    return TRUE;
}

void PageBridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
    JSCContext* context = jsc_value_get_context(value);
    auto parsed = parse_bridge_message(message_json(value));
    if (auto* error = std::get_if<std::string>(&parsed)) {
        send_reply(reply, context, CommandReply::failure(*error));
        return;
    }
    auto request = std::get<BridgeRequest>(std::move(parsed));
    constexpr auto role = CallerRole::window;
    switch (table_.thread_of(request.command)) {
        case CommandThread::caller:
            send_reply(reply, context, table_.call(role, request.command, request.args));
            return;
        case CommandThread::background: {
            // Exactly one of the two answers it, and with it lets the reply go.
            const LaterReply later(reply, context);
            const bool taken = queue_.post([this, request = std::move(request), later] {
                later.send(*dispatcher_, table_.call(role, request.command, request.args));
            });
            // The page tries a refused save again after a pause.
            if (!taken) {
                later.send(*dispatcher_,
                           CommandReply::failure("the core is busy; try again in a moment"));
            }
            return;
        }
        case CommandThread::long_running:
            // A download may still run when the window closes: the thread owns everything it
            // uses, and a reply posted after the main loop has ended is simply never sent.
            try {
                std::thread([call = table_.bind(role, request.command, std::move(request.args)),
                             dispatcher = dispatcher_, later = LaterReply(reply, context)] {
                    later.send(*dispatcher, call());
                }).detach();
            } catch (const std::system_error& error) {
                send_reply(
                    reply, context,
                    CommandReply::failure("cannot start a thread: " + std::string(error.what())));
            }
            return;
    }
}

}  // namespace quilmora
