/*
 * Puts the server, the device book and the events together as the second screen that the desktop's
 * commands control. Starting records the address that pairing links are built on, and stopping
 * clears it, so url_ decides whether an offer can be made. Changes to devices are made in the book
 * first and then published to the screens. The mutex guards url_, which commands may use from
 * different threads.
 */
#include "server/served_screens.h"

#include "server/lan_address.h"

namespace quilmora {

std::string served_url(const std::string& host, std::uint16_t port) {
    std::string name = host;
    // A wildcard address means every interface and cannot be opened from another device, so this
    // machine's network address takes its place.
    if (host == "0.0.0.0" || host == "::") name = lan_address();
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    if (name.find(':') != std::string::npos) name = "[" + name + "]";
    return "http://" + name + ":" + std::to_string(port) + "/";
}

// The server takes the parts by move only after parts_ has copied them, an order set by the
// members' declaration: parts_ must stay before server_.
ServedScreens::ServedScreens(ServerParts parts) : parts_(parts), server_(std::move(parts)) {
    // This runs on the server's thread, so the listener must not call anything that waits for that
    // thread, such as stop or revoke.
    server_.on_pairings_changed([this] { tell_pairings_changed(); });
}

Result<std::string> ServedScreens::start(const std::string& host, std::uint16_t port) {
    auto started = server_.start(host, port);
    if (auto* why = std::get_if<std::string>(&started)) return Result<std::string>::failure(*why);
    // Taken only after the server has started, so the lock is not held while the socket is opened.
    const std::lock_guard lock(mutex_);
    url_ = served_url(host, std::get<std::uint16_t>(started));
    return Result<std::string>::success(*url_);
}

// The server is stopped before the lock is taken, so status and the offers are not held up while
// connections close.
void ServedScreens::stop() {
    server_.stop();
    const std::lock_guard lock(mutex_);
    url_.reset();
}

nlohmann::ordered_json ServedScreens::status() const {
    const std::lock_guard lock(mutex_);
    const auto port = server_.port();
    // While nothing is served, "url" and "port" are present as null rather than left out.
    return {{"serving", url_.has_value()},
            {"url", url_ ? nlohmann::ordered_json(*url_) : nullptr},
            {"port", port ? nlohmann::ordered_json(*port) : nullptr}};
}

std::optional<nlohmann::ordered_json> ServedScreens::pairing_offer() {
    std::string url;
    {
        // The address is copied under the lock, which is released before the device book is asked
        // for a code.
        const std::lock_guard lock(mutex_);
        if (!url_) return std::nullopt;
        url = *url_;
    }
    // In the fragment, so the code never travels in a request line or a Referer.
    const auto code = parts_.devices.new_code();
    return nlohmann::ordered_json{{"url", url + "#pair=" + code.code},
                                  {"expiresIn", code.expires_in.count()},
                                  {"shortCode", code.short_code},
                                  {"shortCodeExpiresIn", code.short_expires_in.count()}};
}

// Like pairing_offer, but with a window code under its own fragment key and no short code.
std::optional<std::string> ServedScreens::window_address() {
    std::string url;
    {
        const std::lock_guard lock(mutex_);
        if (!url_) return std::nullopt;
        url = *url_;
    }
    return url + "#window=" + parts_.devices.new_window_code().code;
}

Result<std::string> ServedScreens::rename(const std::string& id, std::string name) {
    auto kept = parts_.devices.rename(id, std::move(name));
    // Screens are told only of a rename that was accepted; a failure is passed back as it is.
    if (kept.ok()) tell_devices_changed();
    return kept;
}

bool ServedScreens::revoke(const std::string& id) {
    // The pairing is removed before the screens are closed, and an unknown id ends here with no
    // screen closed and no event sent. The list is published last, so it no longer names the
    // device.
    if (!parts_.devices.revoke(id)) return false;
    server_.close_device(id);
    tell_devices_changed();
    return true;
}

nlohmann::ordered_json ServedScreens::devices() const {
    return device_list_json(parts_.devices.devices());
}

// Publishes the whole list rather than the change, so a receiver can replace what it had.
void ServedScreens::tell_devices_changed() {
    parts_.events->publish(kDevicesChangedEvent, devices());
}

// A pairing can add a device as well as spend a code, so both the device list and the state of the
// offer are sent.
void ServedScreens::tell_pairings_changed() {
    tell_devices_changed();
    const auto offer = parts_.devices.offer();
    parts_.events->publish(kPairingChangedEvent,
                           {{"link", offer.link}, {"shortCode", offer.short_code}});
}

namespace {

CommandReply start_command(ServedScreens& screen, const nlohmann::json& args) {
    const auto port = args.find("port");
    // The order matters: the number is compared only once it is known to be there and to be an
    // integer. The range makes the conversion to 16 bits exact, where 65536 would become 0, and it
    // refuses 0, which the server would take as any free port.
    if (port == args.end() || !port->is_number_integer() || *port < 1 || *port > 65535) {
        return CommandReply::failure(
            "second_screen_start: \"port\" must be a whole number from 1 to 65535");
    }
    auto started = screen.start("0.0.0.0", port->get<std::uint16_t>());
    if (!started.ok()) return CommandReply::failure(started.error());
    return CommandReply::success({{"url", started.value()}, {"port", *port}});
}

}  // namespace

// Each handler holds its own share of the screen, so it lives at least as long as the table keeps
// the commands.
void add_second_screen_commands(CommandTable& table, std::shared_ptr<ServedScreens> screen) {
    // The desktop's window runs the second screen; the screens it serves only follow. Stopping
    // waits for the server's connections to close: never on the window's thread.
    table.add(
        "second_screen_start",
        [screen](const nlohmann::json& args) { return start_command(*screen, args); },
        CommandThread::background);
    table.add(
        "second_screen_stop",
        [screen](const nlohmann::json&) {
            screen->stop();
            return CommandReply::success();
        },
        CommandThread::background);
    table.add("second_screen_status",
              [screen](const nlohmann::json&) { return CommandReply::success(screen->status()); });
    table.add("pair_device", [screen](const nlohmann::json&) {
        auto offer = screen->pairing_offer();
        if (!offer) return CommandReply::failure("pair_device: the second screen is off");
        return CommandReply::success(std::move(*offer));
    });
    table.add("paired_devices",
              [screen](const nlohmann::json&) { return CommandReply::success(screen->devices()); });
    // Revoking waits for the server's thread to close the device's screens, hence the background
    // thread.
    table.add(
        "revoke_device",
        [screen](const nlohmann::json& args) {
            const auto id = string_arg(args, "id");
            if (!id) return bad_argument("revoke_device", "id", "string");
            if (!screen->revoke(*id)) {
                return CommandReply::failure("revoke_device: no device \"" + *id + "\"");
            }
            return CommandReply::success();
        },
        CommandThread::background);
    table.add(
        "rename_device",
        [screen](const nlohmann::json& args) {
            const auto id = string_arg(args, "id");
            if (!id) return bad_argument("rename_device", "id", "string");
            const auto name = string_arg(args, "name");
            if (!name) return bad_argument("rename_device", "name", "string");
            auto kept = screen->rename(*id, *name);
            if (!kept.ok()) return CommandReply::failure("rename_device: " + kept.error());
            // Replies with the name as it was kept, which can differ from the one sent.
            return CommandReply::success(std::move(kept).value());
        },
        CommandThread::background);
}

}  // namespace quilmora
