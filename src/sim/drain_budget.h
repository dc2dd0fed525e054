#pragma once

#include <algorithm>
#include <cstddef>

namespace quilmora {

// How much one poll may read from a simulator: bytes, where every message counts at least a
// floor, so that a burst of tiny or empty messages costs its fair share. A count of messages
// would let such a burst hold the aircraft data back for many polls; a byte budget clears it
// in one or two while a flood of large messages still cannot hold the worker.
class DrainBudget {
public:
    constexpr DrainBudget(std::size_t bytes, std::size_t floor_per_message)
        : left_(bytes), floor_(floor_per_message) {}

    // Charges one message of `size` bytes.
    constexpr void spend(std::size_t size) {
        const std::size_t cost = std::max(size, floor_);
        left_ = cost >= left_ ? 0 : left_ - cost;
    }

    constexpr bool used_up() const { return left_ == 0; }

private:
    std::size_t left_;
    std::size_t floor_;
};

}  // namespace quilmora
