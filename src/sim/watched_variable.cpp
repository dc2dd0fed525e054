#include "sim/watched_variable.h"

#include <algorithm>
#include <set>

#include "sim/aircraft_state.h"

namespace quilmora {
namespace {

constexpr std::string_view kDefaultMsfsUnit = "Number";

bool is_key_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool is_well_formed_key(std::string_view key) {
    return !key.empty() && key.size() <= kLongestWatchedKey &&
           std::all_of(key.begin(), key.end(), is_key_character);
}

bool is_well_formed_xplane_address(std::string_view address) {
    return !address.empty() && address.size() <= kLongestXPlaneAddress &&
           std::all_of(address.begin(), address.end(),
                       [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool is_well_formed_msfs_address(std::string_view address) {
    return !address.empty() && address.size() <= kLongestMsfsAddress;
}

// "variable 3", with its key when that key can be shown as it is.
std::string entry_name(std::size_t position, const nlohmann::json& entry) {
    std::string name = "variable " + std::to_string(position + 1);
    const auto key = entry.find("key");
    if (key != entry.end() && key->is_string() && is_well_formed_key(key->get<std::string>())) {
        name += " (\"" + key->get<std::string>() + "\")";
    }
    return name;
}

// The member `name` when present: absent, or a string; an error text for anything else.
Result<std::optional<std::string>> optional_string(const nlohmann::json& entry,
                                                   std::string_view name) {
    const auto found = entry.find(name);
    if (found == entry.end()) return Result<std::optional<std::string>>::success(std::nullopt);
    if (!found->is_string()) {
        return Result<std::optional<std::string>>::failure("\"" + std::string(name) +
                                                           "\" must be a string");
    }
    return Result<std::optional<std::string>>::success(found->get<std::string>());
}

// One entry of the list, or why it is refused (the caller names the entry).
Result<WatchedVariable> variable_from_json(const nlohmann::json& entry) {
    const auto key = entry.find("key");
    if (key == entry.end() || !key->is_string()) {
        return Result<WatchedVariable>::failure("\"key\" must be a string");
    }
    WatchedVariable variable{key->get<std::string>(), std::nullopt, std::nullopt};
    if (!is_well_formed_key(variable.key)) {
        return Result<WatchedVariable>::failure(
            "the key must be 1 to 64 letters, digits, '.', '_' or '-'");
    }
    if (is_standard_variable(variable.key)) {
        return Result<WatchedVariable>::failure("the key is a standard variable's");
    }
    auto xplane = optional_string(entry, "xplane");
    if (!xplane.ok()) return Result<WatchedVariable>::failure(xplane.error());
    auto msfs = optional_string(entry, "msfs");
    if (!msfs.ok()) return Result<WatchedVariable>::failure(msfs.error());
    variable.xplane = std::move(xplane).value();
    variable.msfs = std::move(msfs).value();
    if (!variable.xplane && !variable.msfs) {
        return Result<WatchedVariable>::failure("neither \"xplane\" nor \"msfs\" is given");
    }
    if (variable.xplane && !is_well_formed_xplane_address(*variable.xplane)) {
        return Result<WatchedVariable>::failure(
            "the X-Plane address must be 1 to 399 printable ASCII characters");
    }
    if (variable.msfs && !is_well_formed_msfs_address(*variable.msfs)) {
        return Result<WatchedVariable>::failure("the MSFS address must be 1 to 255 bytes");
    }
    return Result<WatchedVariable>::success(std::move(variable));
}

}  // namespace

MsfsVariableAddress msfs_variable_address(std::string_view address) {
    const auto bar = address.find('|');
    if (bar == std::string_view::npos) return {std::string(address), std::string(kDefaultMsfsUnit)};
    const std::string_view unit = address.substr(bar + 1);
    return {std::string(address.substr(0, bar)),
            std::string(unit.empty() ? kDefaultMsfsUnit : unit)};
}

Result<WatchedVariables> watched_variables_from_json(const nlohmann::json& args) {
    using Parsed = Result<WatchedVariables>;
    const auto list = args.is_object() ? args.find("variables") : args.end();
    if (!args.is_object() || list == args.end() || !list->is_array()) {
        return Parsed::failure(
            "watch_variables: \"variables\" must be a list of {\"key\", \"xplane\", \"msfs\"}");
    }
    if (list->size() > kMostWatchedVariables) {
        return Parsed::failure("watch_variables: more than " +
                               std::to_string(kMostWatchedVariables) + " variables");
    }
    WatchedVariables variables;
    variables.reserve(list->size());
    std::set<std::string, std::less<>> keys;
    for (std::size_t position = 0; position < list->size(); ++position) {
        const nlohmann::json& entry = (*list)[position];
        if (!entry.is_object()) {
            return Parsed::failure("watch_variables: variable " + std::to_string(position + 1) +
                                   " is not an object");
        }
        auto variable = variable_from_json(entry);
        if (variable.ok() && !keys.insert(variable.value().key).second) {
            variable = Result<WatchedVariable>::failure("the key is given twice");
        }
        if (!variable.ok()) {
            return Parsed::failure("watch_variables: " + entry_name(position, entry) + ": " +
                                   variable.error());
        }
        variables.push_back(std::move(variable).value());
    }
    return Parsed::success(std::move(variables));
}

nlohmann::ordered_json to_json(const VariableProblem& problem) {
    return {{"key", problem.key}, {"source", problem.source}, {"problem", problem.problem}};
}

}  // namespace quilmora
