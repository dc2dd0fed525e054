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
#include "bridge/background_queue.h"
#include "bridge/command_table.h"
#include "bridge/event_fan_out.h"
#include "shell/dispatcher.h"
#include "shell/window_definition.h"
#include "storage/stored_documents.h"

namespace spdlog {
class logger;
}

namespace quilmora {

class WindowFacilities;
class PageBridge;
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

// The desktop shell: facilities are switched on first, then state, commands and the setup step
// are handed over, and run() opens the window and keeps the main loop until it closes.
class ShellApp {
public:
    ShellApp(const AppIdentity& identity, bool automation);
    ~ShellApp();
    ShellApp(const ShellApp&) = delete;
    ShellApp& operator=(const ShellApp&) = delete;

    void enable_file_logger(const std::filesystem::path& folder);
    void set_restart_arguments(std::vector<std::string> argv);
    void manage(std::shared_ptr<void> state);
    CommandTable& commands() { return commands_; }
    // Where blocking commands run, for every transport, so one page's writes keep their order.
    BackgroundQueue& background() { return queue_; }
    // The road onto the window's main thread.
    std::shared_ptr<Dispatcher> dispatcher() { return dispatcher_; }
    // Where commands tell every page what changed (the window's page and the served screens).
    void set_events(std::shared_ptr<EventSink> events);
    void set_setup(SetupStep step);

    // Blocks until the window closes. Answers why the shell could not run.
    std::optional<std::string> run(const ShellContext& context);

private:
    LoadedDocuments load_documents();

    AppIdentity identity_;
    bool automation_;
    std::vector<std::string> argv_;
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::shared_ptr<void>> managed_;
    SetupStep setup_;
    std::shared_ptr<EventSink> events_ = std::make_shared<EventFanOut>();
    bool setup_done_ = false;

    CommandTable commands_;
    StoredDocuments documents_;
    std::shared_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<WindowFacilities> facilities_;
    std::unique_ptr<PageContent> page_;
    std::unique_ptr<PageBridge> bridge_;
    // Last, so it is drained first: queued writes finish before anything they use goes away.
    BackgroundQueue queue_;

    friend struct ShellAppSignals;
};

}  // namespace quilmora
