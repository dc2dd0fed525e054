#include "sim/xplane/watched_datarefs.h"

#include <limits>

namespace quilmora {

WatchedDatarefs::Change WatchedDatarefs::replace(const WatchedVariables& variables) {
    std::unordered_map<std::string_view, std::size_t> old_position;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (datarefs_[i]) old_position.emplace(values_[i].first, i);
    }
    Change change;
    std::vector<std::pair<std::string, std::optional<double>>> values;
    std::vector<std::optional<Dataref>> datarefs;
    std::unordered_map<std::int32_t, std::size_t> position_of;
    for (const auto& variable : variables) {
        std::optional<double> value;
        std::optional<Dataref> dataref;
        if (variable.xplane) {
            const auto old = old_position.find(variable.key);
            if (old != old_position.end() && datarefs_[old->second]->path == *variable.xplane) {
                dataref = datarefs_[old->second];
                value = values_[old->second].second;
                old_position.erase(old);
            } else {
                dataref = Dataref{take_index(), *variable.xplane};
                change.added.push_back(dataref->index);
            }
            position_of.emplace(dataref->index, values.size());
        }
        values.emplace_back(variable.key, value);
        datarefs.push_back(std::move(dataref));
    }
    for (const auto& dataref : datarefs_) {
        if (dataref && !position_of.contains(dataref->index))
            change.dropped.push_back(dataref->index);
    }
    values_ = std::move(values);
    datarefs_ = std::move(datarefs);
    position_of_ = std::move(position_of);
    return change;
}

std::vector<std::int32_t> WatchedDatarefs::indexes() const {
    std::vector<std::int32_t> indexes;
    for (const auto& dataref : datarefs_) {
        if (dataref) indexes.push_back(dataref->index);
    }
    return indexes;
}

std::optional<std::string_view> WatchedDatarefs::path(std::int32_t index) const {
    const auto found = position_of_.find(index);
    if (found == position_of_.end()) return std::nullopt;
    return datarefs_[found->second]->path;
}

bool WatchedDatarefs::store(std::uint32_t index, float value) {
    if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
    const auto found = position_of_.find(static_cast<std::int32_t>(index));
    if (found == position_of_.end()) return false;
    values_[found->second].second = static_cast<double>(value);
    return true;
}

void WatchedDatarefs::forget_values() {
    for (auto& [_, value] : values_) value.reset();
}

// Indexes run up from the end of the table. Should they ever run out, they start again there,
// passing over those still in use.
std::int32_t WatchedDatarefs::take_index() {
    for (;;) {
        const std::int32_t index = next_index_;
        next_index_ =
            index == std::numeric_limits<std::int32_t>::max() ? kRrefDatarefCount : index + 1;
        if (!position_of_.contains(index)) return index;
    }
}

}  // namespace quilmora
