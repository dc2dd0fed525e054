#include "server/refusal_log.h"

#include <spdlog/spdlog.h>

namespace quilmora {

namespace {

constexpr auto kQuietPeriod = std::chrono::minutes(1);
// Addresses remembered at once; beyond it the quiet ones are forgotten, so a peer that comes
// from ever new addresses cannot make the list grow.
constexpr std::size_t kQuietAddresses = 256;

}  // namespace

void RefusalLog::refused(const std::string& address, std::string_view why) {
    const auto now = clock_.now();
    const auto found = quiet_.find(address);
    if (found != quiet_.end() && now - found->second.since < kQuietPeriod) {
        ++found->second.held_back;
        return;
    }
    if (found != quiet_.end() && found->second.held_back > 0) {
        spdlog::warn("refused {} more requests from {} in the minute before",
                     found->second.held_back, address);
    }
    spdlog::warn("refused a request from {}: {}", address, why);
    if (found == quiet_.end() && quiet_.size() >= kQuietAddresses) forget_quiet_addresses(now);
    quiet_.insert_or_assign(address, Quiet{now, 0});
}

void RefusalLog::forget_quiet_addresses(MonoTime now) {
    std::erase_if(quiet_,
                  [&](const auto& entry) { return now - entry.second.since >= kQuietPeriod; });
    // Still full: every address was refused in this minute; the oldest make room.
    while (quiet_.size() >= kQuietAddresses) quiet_.erase(quiet_.begin());
}

std::string short_form(std::string_view text, std::size_t length) {
    std::string kept;
    for (const char c : text.substr(0, length)) {
        const auto byte = static_cast<unsigned char>(c);
        kept += byte < 0x20 || byte >= 0x7f ? '?' : c;
    }
    return text.size() > length ? kept + "..." : kept;
}

}  // namespace quilmora
