#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <thread>

#include "bridge/command_table.h"
#include "bridge/dispatch.h"
#include "shell/dispatcher.h"

namespace quilmora {

// Answers every window.webkit.messageHandlers.core.postMessage({cmd, args}) through the command
// table: the promise resolves with the JSON answer or rejects with the error text. Quick
// commands run at once on the main thread; the others run where bridge/dispatch.h puts them and
// answer through the dispatcher.
class WindowTransport {
public:
    // Made on the main thread.
    WindowTransport(WebKitUserContentManager* scripts, const CommandTable& table,
                    std::shared_ptr<Dispatcher> dispatcher, CallRunners runners);
    WindowTransport(const WindowTransport&) = delete;
    WindowTransport& operator=(const WindowTransport&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* value, WebKitScriptMessageReply* reply);

    const CommandTable& table_;
    std::shared_ptr<Dispatcher> dispatcher_;
    CallRunners runners_;
    std::thread::id main_thread_ = std::this_thread::get_id();
};

}  // namespace quilmora
