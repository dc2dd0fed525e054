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

}  // namespace quilmora
