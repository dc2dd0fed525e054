#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace quilmora {

enum class SimSource { mock, xplane, msfs, none };

std::string_view to_string(SimSource source);

struct SimStatus {
    SimSource source = SimSource::none;
    bool connected = false;
};

nlohmann::ordered_json to_json(const SimStatus& status);

}  // namespace quilmora
