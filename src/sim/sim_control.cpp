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

std::optional<SimAddress> SimControl::address(SimSource source) const {
    std::lock_guard lock(mutex_);
    const auto found = addresses_.find(source);
    return found == addresses_.end() ? std::nullopt : std::optional(found->second);
}

void SimControl::set_address(SimSource source, SimAddress address) {
    std::lock_guard lock(mutex_);
    addresses_.insert_or_assign(source, std::move(address));
}

void SimControl::clear_address(SimSource source) {
    std::lock_guard lock(mutex_);
    addresses_.erase(source);
}

std::shared_ptr<const StateWatch> SimControl::watch() const {
    std::lock_guard lock(mutex_);
    return watch_;
}

void SimControl::set_watch(StateWatch watch) {
    auto shared = std::make_shared<const StateWatch>(std::move(watch));
    std::lock_guard lock(mutex_);
    watch_ = std::move(shared);
}

std::shared_ptr<const WatchedVariables> SimControl::watched() const {
    std::lock_guard lock(mutex_);
    return watched_;
}

void SimControl::set_watched(WatchedVariables variables) {
    auto shared = std::make_shared<const WatchedVariables>(std::move(variables));
    std::lock_guard lock(mutex_);
    watched_ = std::move(shared);
}

SimSource source_from_name(std::string_view name) {
    if (name == "msfs") return SimSource::msfs;
    if (name == "xplane") return SimSource::xplane;
    return SimSource::mock;
}

}  // namespace quilmora
