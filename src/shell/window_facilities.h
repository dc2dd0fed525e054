#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/facility_commands.h"
#include "shell/dispatcher.h"
#include "shell/page_content.h"
#include "storage/stored_documents.h"

namespace spdlog {
class logger;
}

namespace quilmora {

// What the facilities need from the application.
struct FacilitySettings {
    std::shared_ptr<spdlog::logger> logger;  // none: page entries are dropped
    std::vector<std::string> argv;           // to start the same program again
};

// The desktop behind the page's facility commands. Window and page are attached once they
// exist; storage writes and the restart come from the background queue, the rest from the main
// thread.
class WindowFacilities final : public HostFacilities {
public:
    WindowFacilities(FacilitySettings settings, StoredDocuments& documents,
                     std::shared_ptr<Dispatcher> dispatcher);

    void attach(GtkWindow* window, PageContent* page);

    void set_always_on_top(bool value) override;
    Status open_url(const std::string& url) override;
    void log(LogLevel level, const std::string& message, const std::string& location) override;
    std::optional<std::string> read_stored(const std::string& key) override;
    Status write_stored(const std::string& key, const std::string& text) override;
    Result<std::filesystem::path> set_aside_stored(const std::string& key,
                                                   const std::string& text) override;
    Status restart() override;
    void main_view_shown() override;
    void set_see_through(bool value) override;
    void set_dark_preference(bool value) override;

private:
    void warn(const std::string& text);

    FacilitySettings settings_;
    StoredDocuments& documents_;
    std::shared_ptr<Dispatcher> dispatcher_;
    GtkWindow* window_ = nullptr;
    PageContent* page_ = nullptr;
};

}  // namespace quilmora
