#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "server/screen_server.h"

namespace quilmora {

inline constexpr std::string_view kDevicesChangedEvent = "devices-changed";
// Which codes of the pairing offer still admit a device, {"link", "shortCode"}: never a code.
inline constexpr std::string_view kPairingChangedEvent = "pairing-changed";
inline constexpr std::uint16_t kDefaultSecondScreenPort = 8740;

// The served interface as the pilot sees it: on or off, at an address, with its paired devices.
class ServedScreens {
public:
    explicit ServedScreens(ServerParts parts);

    // Serves on `host` ("0.0.0.0": every network) and `port`; the address to open, or why not.
    Result<std::string> start(const std::string& host, std::uint16_t port);
    void stop();
    // {"serving", "url", "port"}.
    nlohmann::ordered_json status() const;
    // A one-time pairing address and a short code to type instead, {"url", "expiresIn",
    // "shortCode", "shortCodeExpiresIn"}; nothing while nothing is served.
    std::optional<nlohmann::ordered_json> pairing_offer();
    // The address the core's own window opens, pairing it as the main screen; nothing while
    // nothing is served. The core alone asks for it: no command hands it out.
    std::optional<std::string> window_address();
    bool revoke(const std::string& id);
    // The name kept, which may be cut; why not for an unknown device.
    Result<std::string> rename(const std::string& id, std::string name);
    nlohmann::ordered_json devices() const;

private:
    void tell_devices_changed();
    void tell_pairings_changed();

    ServerParts parts_;
    ScreenServer server_;
    mutable std::mutex mutex_;
    std::optional<std::string> url_;
};

// "second_screen_start", "second_screen_stop", "second_screen_status", "pair_device",
// "paired_devices", "revoke_device" and "rename_device".
void add_second_screen_commands(CommandTable& table, std::shared_ptr<ServedScreens> screen);

// The address that a host and port are opened at from another device.
std::string served_url(const std::string& host, std::uint16_t port);

}  // namespace quilmora
