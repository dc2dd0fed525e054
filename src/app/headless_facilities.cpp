/*
 * Carries out the page's facility calls when there is no window: storage calls are forwarded to
 * the shared `StoredDocuments`, while opening links and restarting report a failure that says why.
 */
#include "app/headless_facilities.h"

#include <spdlog/spdlog.h>

#include "desktop/logger.h"

namespace quilmora {

Status HeadlessFacilities::open_url(const std::string&) {
    return Status::failure("open_url: without a window there is no desktop to open links on");
}

void HeadlessFacilities::log(LogLevel level, const std::string& message,
                             const std::string& location) {
    // The default logger is looked up at each call; `run_headless` points it at standard error, so
    // page entries stay out of the JSON lines.
    log_page_entry(*spdlog::default_logger(), level, message, location);
}

std::optional<std::string> HeadlessFacilities::read_stored(const std::string& key) {
    return documents_.read(key);
}

Status HeadlessFacilities::write_stored(const std::string& key, const std::string& text) {
    return documents_.write(key, text);
}

Result<std::filesystem::path> HeadlessFacilities::set_aside_stored(const std::string& key,
                                                                   const std::string& text) {
    return documents_.set_aside(key, text);
}

Status HeadlessFacilities::restart() {
    return Status::failure("restart: the program runs without a window; start it again yourself");
}

}  // namespace quilmora
