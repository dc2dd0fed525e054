#include "shell/page_bridge.h"

#include <string>
#include <variant>

#include "shell/bridge_message.h"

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
    if (table_.thread_of(request.command) == CommandThread::caller) {
        send_reply(reply, context, table_.call(request.command, request.args));
        return;
    }
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    queue_.post([this, request = std::move(request), reply, context] {
        auto answer = table_.call(request.command, request.args);
        dispatcher_->post([reply, context, answer = std::move(answer)] {
            send_reply(reply, context, answer);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    });
}

}  // namespace quilmora
