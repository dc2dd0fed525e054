/*
 * Asks the simulator for two texts describing the user's aircraft and turns the reply into an
 * AircraftIdentity. register_msfs_identity() defines the texts in the order in which
 * decode_msfs_identity() slices them, so the two must change together. The model may be a
 * localisation key, from which icao_from_atc_model() cuts the type code; the title is only
 * trimmed.
 */
#include "sim/msfs/msfs_identity.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quilmora {

namespace sc = simconnect;

namespace {

constexpr std::string_view kLocalisationPrefix = "TT:";
constexpr std::string_view kModelKey = "ATCCOM.AC_MODEL";

bool is_blank(char c) {
    // isspace is undefined for negative values, which a plain char above 127 can be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

// A zero-padded field; one without its zero is taken whole.
std::string text_of_field(std::span<const std::byte> field) {
    const auto* first = reinterpret_cast<const char*>(field.data());
    return std::string(first, ::strnlen(first, field.size()));
}

std::optional<std::string> non_empty(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

bool register_msfs_identity(sc::SimConnectApi& api, sc::Handle connection) {
    for (const char* variable : {"ATC MODEL", "TITLE"}) {
        if (api.add_to_data_definition(connection, kMsfsIdentityDefinitionId, variable, nullptr,
                                       sc::kDataTypeString256, 0.0f, sc::kUnused) != sc::kOk) {
            return false;
        }
    }
    // Requested only after both texts are defined, so a reply carries the pair.
    return api.request_data_on_sim_object(
               connection, kMsfsIdentityRequestId, kMsfsIdentityDefinitionId, sc::kObjectIdUser,
               sc::kPeriodSecond, sc::kRequestFlagChanged, 0, 0, 0) == sc::kOk;
}

// "TT:ATCCOM.AC_MODEL_B738.0.text", also seen without "TT:" and with a space before the code.
std::optional<std::string> icao_from_atc_model(std::string_view value) {
    value = trimmed(value);
    // `key` is consumed while matching; `value` stays whole for the fallback below.
    std::string_view key = value;
    const bool localised = starts_with_ignoring_case(key, kLocalisationPrefix);
    if (localised) key.remove_prefix(kLocalisationPrefix.size());
    // Another localisation key names no aircraft type.
    if (!starts_with_ignoring_case(key, kModelKey)) {
        return localised ? std::nullopt : non_empty(value);
    }
    key.remove_prefix(kModelKey.size());
    if (!key.empty() && (key.front() == '_' || key.front() == ' ')) key.remove_prefix(1);
    // "_B738.0.text" has lost its separator by now and is cut at the first dot, giving "B738".
    // Without a dot, find gives npos and the rest is taken; ".0.text" leaves nothing, so the
    // result is none.
    return non_empty(key.substr(0, key.find('.')));
}

std::optional<AircraftIdentity> decode_msfs_identity(std::span<const std::byte> values) {
    // Guards the slices below, which are undefined past the end; extra bytes are ignored.
    if (values.size() < kMsfsIdentityDataSize) return std::nullopt;
    const std::string model = text_of_field(values.first(kMsfsIdentityTextSize));
    const std::string title =
        text_of_field(values.subspan(kMsfsIdentityTextSize, kMsfsIdentityTextSize));
    // Either text may be absent on its own, and two blank ones still give an identity.
    return AircraftIdentity{icao_from_atc_model(model), non_empty(title)};
}

}  // namespace quilmora
