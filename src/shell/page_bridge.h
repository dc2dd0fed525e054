#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "bridge/background_queue.h"
#include "bridge/command_table.h"
#include "shell/dispatcher.h"

namespace quilmora {

// Answers every window.webkit.messageHandlers.core.postMessage({cmd, args}) through the command
// table: the promise resolves with the JSON answer or rejects with the error text. Commands that
// block run on the background queue and answer through the dispatcher.
class PageBridge {
public:
    PageBridge(WebKitUserContentManager* scripts, const CommandTable& table,
               std::shared_ptr<Dispatcher> dispatcher, BackgroundQueue& queue);
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(JSCValue* value, WebKitScriptMessageReply* reply);

    const CommandTable& table_;
    std::shared_ptr<Dispatcher> dispatcher_;
    BackgroundQueue& queue_;
};

}  // namespace quilmora
