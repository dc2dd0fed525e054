#pragma once

#include "bridge/facility_commands.h"
#include "storage/stored_documents.h"

namespace quilmora {

// The facilities without a window: the stored documents and the log work as in the window; there
// is no desktop to open links on, no window to keep above, and no program to restart.
class HeadlessFacilities : public HostFacilities {
public:
    explicit HeadlessFacilities(StoredDocuments& documents) : documents_(documents) {}

    void set_always_on_top(bool) override {}
    std::optional<std::string> open_url(const std::string& url) override;
    void log(LogLevel level, const std::string& message, const std::string& location) override;
    std::optional<std::string> read_stored(const std::string& key) override;
    std::optional<std::string> write_stored(const std::string& key,
                                            const std::string& text) override;
    std::variant<std::filesystem::path, std::string> set_aside_stored(
        const std::string& key, const std::string& text) override;
    std::optional<std::string> restart() override;

private:
    StoredDocuments& documents_;
};

}  // namespace quilmora
