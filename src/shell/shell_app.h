#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/background_queue.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "shell/embedded_assets.h"
#include "shell/stored_documents.h"
#include "shell/window_definition.h"
#include "sim/event_sink.h"

namespace spdlog {
class logger;
}

namespace quilmora {

class DesktopFacilities;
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

    void enable_url_opener(bool intercept_links);
    void enable_file_logger(const std::filesystem::path& folder);
    void enable_process_restart(std::vector<std::string> argv);
    void manage(std::shared_ptr<void> state);
    CommandTable& commands() { return commands_; }
    void set_setup(SetupStep step);

    // Blocks until the window closes. Answers why the shell could not run.
    std::optional<std::string> run(const ShellContext& context);

private:
    AppIdentity identity_;
    bool automation_;
    bool url_opener_ = false;
    bool intercept_links_ = false;
    bool process_restart_ = false;
    std::vector<std::string> argv_;
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::shared_ptr<void>> managed_;
    SetupStep setup_;
    bool setup_done_ = false;

    CommandTable commands_;
    StoredDocuments documents_;
    std::shared_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<DesktopFacilities> facilities_;
    std::unique_ptr<PageContent> page_;
    std::unique_ptr<PageBridge> bridge_;
    // Last, so it is drained first: queued writes finish before anything they use goes away.
    BackgroundQueue queue_;

    friend struct ShellAppSignals;
};

}  // namespace quilmora
