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
    Status open_url(const std::string& url) override;
    void log(LogLevel level, const std::string& message, const std::string& location) override;
    std::optional<std::string> read_stored(const std::string& key) override;
    Status write_stored(const std::string& key, const std::string& text) override;
    Result<std::filesystem::path> set_aside_stored(const std::string& key,
                                                   const std::string& text) override;
    Status restart() override;

private:
    StoredDocuments& documents_;
};

}  // namespace quilmora
