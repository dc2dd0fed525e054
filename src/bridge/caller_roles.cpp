#include "bridge/caller_roles.h"

#include "storage/document_kinds.h"

namespace quilmora {

std::string_view caller_role_name(CallerRole role) {
    switch (role) {
        case CallerRole::window:
            return "the desktop's window";
        case CallerRole::main_window:
            return "the main window";
        case CallerRole::second_screen:
            return "a second screen";
        case CallerRole::terminal:
            return "the terminal";
    }
    return "an unknown caller";
}

Grant RoleGrants::of(CallerRole role) const {
    switch (role) {
        case CallerRole::window:
            return window;
        case CallerRole::main_window:
            return main_window;
        case CallerRole::second_screen:
            return second_screen;
        case CallerRole::terminal:
            return terminal;
    }
    return Grant::none;
}

RoleTable::RoleTable(std::initializer_list<std::pair<const std::string, RoleGrants>> commands,
                     std::initializer_list<std::pair<const std::string, RoleGrants>> private_events)
    : commands_(commands), private_events_(private_events) {}

namespace {

bool is_merged_flight_write(const nlohmann::json& args) {
    const auto key = args.find("key");
    const auto base = args.find("base");
    return key != args.end() && key->is_string() && is_shared_document(key->get<std::string>()) &&
           base != args.end() && base->is_string();
}

}  // namespace

std::optional<std::string> RoleTable::refusal(CallerRole role, std::string_view command,
                                              const nlohmann::json& args) const {
    const auto found = commands_.find(command);
    const Grant grant = found == commands_.end() ? Grant::none : found->second.of(role);
    if (grant == Grant::full) return std::nullopt;
    if (grant == Grant::merged_flight && args.is_object() && is_merged_flight_write(args)) {
        return std::nullopt;
    }
    // An unknown name is answered as unknown by the table itself, whoever asks.
    std::string why = std::string(command) + ": not for " + std::string(caller_role_name(role));
    if (grant == Grant::merged_flight) {
        why += " except the shared flight \"" + std::string(shared_document_key()) +
               "\", merged against its \"base\"";
    }
    return why;
}

bool RoleTable::hears(CallerRole role, std::string_view event) const {
    const auto found = private_events_.find(event);
    return found == private_events_.end() || found->second.of(role) != Grant::none;
}

RoleTable RoleTable::with(std::string command, RoleGrants grants) const {
    RoleTable copy = *this;
    copy.commands_.insert_or_assign(std::move(command), grants);
    return copy;
}

const RoleTable& caller_roles() {
    constexpr RoleGrants read_and_tick{Grant::full, Grant::full, Grant::merged_flight, Grant::full};
    static const RoleTable table(
        {
            // What every screen reads.
            {"app_version", kEveryRole},
            {"updates_enabled", kEveryRole},
            {"shared_documents", kEveryRole},
            // The flight every screen ticks.
            {"storage_write", read_and_tick},
            // The pilot's documents, log and simulator link.
            {"stored_documents", kPilotOnly},
            {"storage_set_aside", kPilotOnly},
            {"log", kPilotOnly},
            {"set_sim_source", kPilotOnly},
            {"set_sim_address", kPilotOnly},
            {"watch_state", kPilotOnly},
            {"watch_variables", kPilotOnly},
            // The desktop's window, programs and keys.
            {"set_always_on_top", kPilotOnly},
            {"set_see_through", kPilotOnly},
            {"set_dark_preference", kPilotOnly},
            {"set_window_opacity", kPilotOnly},
            {"main_view_shown", kPilotOnly},
            {"open_url", kPilotOnly},
            {"restart", kPilotOnly},
            {"set_controls", kPilotOnly},
            {"start_control_capture", kPilotOnly},
            {"stop_control_capture", kPilotOnly},
            // Updates.
            {"update_check", kPilotOnly},
            {"update_install", kPilotOnly},
            {"update_close", kPilotOnly},
            {"update_manual_url", kPilotOnly},
            // The second screen itself and its pairings.
            {"second_screen_start", kPilotOnly},
            {"second_screen_stop", kPilotOnly},
            {"second_screen_status", kPilotOnly},
            {"pair_device", kPilotOnly},
            {"paired_devices", kPilotOnly},
            {"revoke_device", kPilotOnly},
            {"rename_device", kPilotOnly},
        },
        {
            // Every device's id, name and last-seen time are the pilot's to see.
            {"devices-changed", kPilotOnly},
            // The pairing offer is the pilot's to show.
            {"pairing-changed", kPilotOnly},
        });
    return table;
}

}  // namespace quilmora
