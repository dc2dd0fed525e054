#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "base/result.h"

namespace quilmora {

inline constexpr auto kPairingCodeLifetime = std::chrono::minutes(10);
// The short code typed on a device without a camera: a million values, so it lives briefly and
// retires after a few wrong tries from anyone, before a guesser can come near it.
inline constexpr std::size_t kShortCodeDigits = 6;
inline constexpr auto kShortCodeLifetime = std::chrono::minutes(2);
inline constexpr int kShortCodeWrongTries = 5;
// Wrong codes from one address per minute; a code has 128 random bits, so the limit only keeps a
// noisy peer quiet. It is counted per address and a valid code always passes, so nobody else's
// mistakes can keep the pilot's phone out.
inline constexpr int kPairingAttemptsPerMinute = 20;
// How often the devices' last-seen times are written at most; pairing, renaming and revoking are
// written at once.
inline constexpr auto kLastSeenSavePeriod = std::chrono::minutes(1);

// What a paired browser is to the core: the desktop's own window ("main"), which the core opens
// itself and which acts as the desktop's window, or a second screen that follows the flight.
enum class ScreenRole { second, main };

std::string_view role_name(ScreenRole role);

struct PairedDevice {
    std::string id;
    std::string name;
    std::string token_digest;    // the token itself is only ever held by the device
    std::int64_t paired_at = 0;  // milliseconds since the epoch
    std::int64_t last_seen = 0;
    ScreenRole role = ScreenRole::second;
};

// One device's way in: a long code for a link or QR code, and a short one to type. Either admits
// one device, and spends the other.
struct PairingCode {
    std::string code;
    std::chrono::seconds expires_in;
    std::string short_code;
    std::chrono::seconds short_expires_in;
};

// Which of the two codes of the latest pairing offer still admit a device.
struct PairingOffer {
    bool link = false;
    bool short_code = false;
    bool operator==(const PairingOffer&) const = default;
};

// A device that has just been paired, with the token its browser keeps.
struct DeviceGrant {
    PairedDevice device;
    std::string token;
};

enum class PairingRefusal { unknown_code, too_many_attempts };

// The devices allowed to open the bridge, and the one pairing code that admits a new one. Only
// digests of the tokens are stored, in a file of their own that no page command can name. The
// core's own window pairs with a code of its own, apart from the devices' code; that pairing is
// the only one with the main role, lasts as long as the process, and is neither listed nor saved.
class DeviceBook {
public:
    using EpochMilliseconds = std::function<std::int64_t()>;

    DeviceBook(std::filesystem::path file, const Clock& clock, EpochMilliseconds wall_clock);

    // A new offer for the next device, a code of 128 random bits and a short one of six digits;
    // the previous offer stops working.
    PairingCode new_code();
    PairingOffer offer() const;
    // A new single-use code for the window the core opens itself; only the core asks for it, and
    // it admits a browser on this computer only. The previous window code stops working.
    PairingCode new_window_code();
    // `address`: where the request came from; `on_this_computer`: it came over loopback, where
    // the core's own window is.
    std::variant<DeviceGrant, PairingRefusal> pair(const std::string& code, std::string name,
                                                   const std::string& address = {},
                                                   bool on_this_computer = false);
    // The device a token belongs to, marked as seen now; nothing for an unknown token.
    std::optional<PairedDevice> admit(const std::string& token);
    // The role of the device a token belongs to, without marking it as seen.
    std::optional<ScreenRole> role_of(const std::string& token) const;
    bool revoke(const std::string& id);
    // The device's new name, as kept; nothing for an unknown device.
    Result<std::string> rename(const std::string& id, std::string name);
    // The paired second screens, as saved; the window's pairing is not among them.
    std::vector<PairedDevice> devices() const;

private:
    void load();
    void save();
    bool wrong_code_allowed(const std::string& address);
    bool is_short_code(const std::string& digest, MonoTime now) const;
    void count_wrong_short_code(const std::string& code, MonoTime now);
    std::string unused_name(const std::string& name) const;

    std::filesystem::path file_;
    const Clock& clock_;
    EpochMilliseconds wall_clock_;
    mutable std::mutex mutex_;
    std::vector<PairedDevice> devices_;
    std::vector<PairedDevice> windows_;  // the core's own window, never saved
    std::optional<std::string> code_digest_;
    MonoTime code_expires_{};
    std::optional<std::string> short_code_digest_;
    MonoTime short_code_expires_{};
    int short_code_wrong_tries_ = 0;
    std::optional<std::string> window_code_digest_;
    MonoTime window_code_expires_{};
    std::map<std::string, std::deque<MonoTime>, std::less<>> wrong_codes_;
    std::optional<MonoTime> saved_at_;
};

// The system's wall clock in milliseconds since the epoch: when a device paired and was last seen.
std::int64_t epoch_milliseconds();

// The device list as the page reads it: id, name, pairedAt and lastSeen, never a digest.
nlohmann::ordered_json device_list_json(const std::vector<PairedDevice>& devices);

}  // namespace quilmora
