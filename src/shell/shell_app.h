#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "base/event_sink.h"
#include "bridge/command_table.h"
#include "bridge/dispatch.h"
#include "shell/dispatcher.h"
#include "shell/window_definition.h"
#include "storage/stored_documents.h"

namespace spdlog {
class logger;
}

namespace quilmora {

class WindowFacilities;
class WindowTransport;
class PageContent;

struct AppIdentity {
    std::string product;
    std::string version;
    std::string identifier;  // program name, window class and the per-user folder's name
};

// What the build fixes: identity, window, embedded files and the icon among them.
struct ShellContext {
    AppIdentity identity;
    WindowDefinition window;
    std::span<const EmbeddedAsset> assets;
    const char* icon_path;
};

// Runs once the entry page has loaded, with the road for events into the page.
using SetupStep = std::function<void(std::shared_ptr<EventSink> events)>;

// What the window shares with the core, which outlives it.
struct ShellParts {
    std::shared_ptr<spdlog::logger> logger;  // also GTK's and WebKit's messages
    // The road onto the window's main thread, which the served screens' quick calls take too.
    std::shared_ptr<Dispatcher> dispatcher;
    const CommandTable& commands;
    CallRunners runners;                // where the page's calls that block run
    WindowFacilities& facilities;       // the core's, behind the facility commands
    LoadedDocuments documents;          // as loaded at start, for the first page
    std::filesystem::path data_folder;  // the web view's data goes in it
};

// The desktop window: run() opens it and keeps the main loop until it closes. The setup step
// is handed over first.
class ShellApp {
public:
    ShellApp(const AppIdentity& identity, bool automation, ShellParts parts);
    ~ShellApp();
    ShellApp(const ShellApp&) = delete;
    ShellApp& operator=(const ShellApp&) = delete;

    void set_setup(SetupStep step);

    // Blocks until the window closes. Answers why the shell could not run.
    Status run(const ShellContext& context);

private:
    AppIdentity identity_;
    bool automation_;
    ShellParts parts_;
    SetupStep setup_;
    bool setup_done_ = false;

    std::unique_ptr<PageContent> page_;
    std::unique_ptr<WindowTransport> bridge_;

    friend struct ShellAppSignals;
};

}  // namespace quilmora
