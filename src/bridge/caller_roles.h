#pragma once

#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quilmora {

// Who calls the bridge. Each transport attaches the role of its caller; what a role may do is
// decided here alone.
enum class CallerRole {
    window,         // the desktop's own window
    main_window,    // the browser window the core opens as its window where there is no web view
    second_screen,  // a paired device that follows the flight
    terminal,       // the headless mode's standard input
};

inline constexpr CallerRole kEveryCallerRole[] = {CallerRole::window, CallerRole::main_window,
                                                  CallerRole::second_screen, CallerRole::terminal};

std::string_view caller_role_name(CallerRole role);

// How far one role may use one command.
enum class Grant {
    none,
    full,
    // Only the shared flight document, and only merged against the base the caller read.
    merged_flight,
};

struct RoleGrants {
    Grant window = Grant::none;
    Grant main_window = Grant::none;
    Grant second_screen = Grant::none;
    Grant terminal = Grant::none;

    Grant of(CallerRole role) const;
};

// The pilot's own callers may do anything; a second screen only reads and ticks the flight.
inline constexpr RoleGrants kPilotOnly{Grant::full, Grant::full, Grant::none, Grant::full};
inline constexpr RoleGrants kEveryRole{Grant::full, Grant::full, Grant::full, Grant::full};

// Which commands each role may call and which events it hears. A command the table does not
// name is refused to every role.
class RoleTable {
public:
    RoleTable(std::initializer_list<std::pair<const std::string, RoleGrants>> commands,
              std::initializer_list<std::pair<const std::string, RoleGrants>> private_events);

    // Nothing when `role` may make the call; otherwise why not.
    std::optional<std::string> refusal(CallerRole role, std::string_view command,
                                       const nlohmann::json& args) const;
    // Every event is heard by every role, but those kept from some.
    bool hears(CallerRole role, std::string_view event) const;
    // The same table with one more command, for a test's own commands.
    RoleTable with(std::string command, RoleGrants grants) const;
    const std::map<std::string, RoleGrants, std::less<>>& commands() const { return commands_; }

private:
    std::map<std::string, RoleGrants, std::less<>> commands_;
    std::map<std::string, RoleGrants, std::less<>> private_events_;
};

// The one table the transports are held to.
const RoleTable& caller_roles();

}  // namespace quilmora
