#include "sim/sim_status.h"

#include <string>

namespace quilmora {

std::string_view to_string(SimSource source) {
    switch (source) {
        case SimSource::mock:
            return "mock";
        case SimSource::xplane:
            return "xplane";
        case SimSource::msfs:
            return "msfs";
        case SimSource::none:
            break;
    }
    return "none";
}

nlohmann::ordered_json to_json(const SimStatus& status) {
    nlohmann::ordered_json json;
    json["source"] = std::string(to_string(status.source));
    json["connected"] = status.connected;
    return json;
}

std::string_view to_string(LinkReason reason) {
    switch (reason) {
        case LinkReason::connected:
            return "connected";
        case LinkReason::no_answer:
            return "no-answer";
        case LinkReason::refused:
            return "refused";
        case LinkReason::no_data_yet:
            break;
    }
    return "no-data-yet";
}

namespace {

std::string_view state_of(LinkReason reason) {
    switch (reason) {
        case LinkReason::connected:
            return "connected";
        case LinkReason::no_data_yet:
            return "connecting";
        case LinkReason::no_answer:
        case LinkReason::refused:
            break;
    }
    return "disconnected";
}

}  // namespace

nlohmann::ordered_json to_json(const SimConnection& connection) {
    nlohmann::ordered_json json;
    json["source"] = std::string(to_string(connection.source));
    json["state"] = std::string(state_of(connection.reason));
    json["reason"] = std::string(to_string(connection.reason));
    json["address"] = connection.address ? nlohmann::ordered_json(*connection.address) : nullptr;
    return json;
}

}  // namespace quilmora
