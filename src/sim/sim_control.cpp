#include "sim/sim_control.h"

namespace quilmora {

SimSource SimControl::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void SimControl::select(SimSource source) {
    std::lock_guard lock(mutex_);
    selected_ = source;
}

SimSource source_from_name(std::string_view name) {
    if (name == "msfs") return SimSource::msfs;
    if (name == "xplane") return SimSource::xplane;
    return SimSource::mock;
}

}  // namespace quilmora
