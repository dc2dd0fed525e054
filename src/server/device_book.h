#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/clock.h"

namespace quilmora {

inline constexpr auto kPairingCodeLifetime = std::chrono::minutes(10);
// Attempts to trade a code for a token, from anyone, per minute; a code has 128 random bits, so
// the limit only keeps a noisy peer from filling the log.
inline constexpr int kPairingAttemptsPerMinute = 20;

struct PairedDevice {
    std::string id;
    std::string name;
    std::string token_digest;    // the token itself is only ever held by the device
    std::int64_t paired_at = 0;  // milliseconds since the epoch
    std::int64_t last_seen = 0;
};

struct PairingCode {
    std::string code;
    std::chrono::seconds expires_in;
};

// A device that has just been paired, with the token its browser keeps.
struct DeviceGrant {
    PairedDevice device;
    std::string token;
};

enum class PairingRefusal { unknown_code, too_many_attempts };

// The devices allowed to open the bridge, and the one pairing code that admits a new one. Only
// digests of the tokens are stored, in a file of their own that no page command can name.
class DeviceBook {
public:
    using EpochMilliseconds = std::function<std::int64_t()>;

    DeviceBook(std::filesystem::path file, const Clock& clock, EpochMilliseconds wall_clock);

    // A new single-use code (128 random bits) for the next device; the previous one stops working.
    PairingCode new_code();
    std::variant<DeviceGrant, PairingRefusal> pair(const std::string& code, std::string name);
    // The device a token belongs to, marked as seen now; nothing for an unknown token.
    std::optional<PairedDevice> admit(const std::string& token);
    // Whether a token belongs to a device, without marking it as seen.
    bool knows(const std::string& token) const;
    bool revoke(const std::string& id);
    std::vector<PairedDevice> devices() const;

private:
    void load();
    void save() const;
    bool attempt_allowed();

    std::filesystem::path file_;
    const Clock& clock_;
    EpochMilliseconds wall_clock_;
    mutable std::mutex mutex_;
    std::vector<PairedDevice> devices_;
    std::optional<std::string> code_digest_;
    MonoTime code_expires_{};
    std::deque<MonoTime> attempts_;
};

// The system's wall clock in milliseconds since the epoch: when a device paired and was last seen.
std::int64_t epoch_milliseconds();

// The device list as the page reads it: id, name, pairedAt and lastSeen, never a digest.
nlohmann::ordered_json device_list_json(const std::vector<PairedDevice>& devices);

}  // namespace quilmora
