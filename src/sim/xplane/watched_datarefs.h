#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/watched_variable.h"
#include "sim/xplane/rref_codec.h"

namespace quilmora {

// The watched variables X-Plane is asked for, each on an RREF index of its own after the
// standard table, and the values received for them. An index is not given twice, so a reply
// that comes late for a dropped variable finds none.
class WatchedDatarefs {
public:
    struct Change {
        std::vector<std::int32_t> dropped;  // indexes no longer asked for
        std::vector<std::int32_t> added;    // indexes to ask for
    };

    // Takes a new set; both lists come in watch order. A variable kept with the same key and
    // dataref keeps its index and value; one whose dataref changed is dropped and added again on a
    // new index.
    Change replace(const WatchedVariables& variables);

    // The index of every variable with a dataref, in watch order.
    std::vector<std::int32_t> indexes() const;
    // The dataref asked for on `index`; none when no watched variable has that index.
    std::optional<std::string_view> path(std::int32_t index) const;

    // Keeps a value received on `index`; false when no watched variable has that index.
    bool store(std::uint32_t index, float value);
    // Every value back to absent, as nothing is received yet.
    void forget_values();

    // Every watched key in watch order, with its value once received (never without a dataref).
    const std::vector<std::pair<std::string, std::optional<double>>>& values() const {
        return values_;
    }

private:
    struct Dataref {
        std::int32_t index;
        std::string path;
    };

    std::int32_t take_index();

    std::vector<std::pair<std::string, std::optional<double>>> values_;
    std::vector<std::optional<Dataref>> datarefs_;               // beside values_
    std::unordered_map<std::int32_t, std::size_t> position_of_;  // index -> place in both
    std::int32_t next_index_ = kRrefDatarefCount;
};

}  // namespace quilmora
