/*
 * Fills an AircraftState from one data message, walking kMsfsVariables in step with the packed
 * doubles, so the table's order alone decides which field a value lands in.
 */
#include "sim/msfs/msfs_data.h"

#include <cstring>

namespace quilmora {

AircraftState decode_msfs_data(std::span<const std::byte, kMsfsDataSize> values) {
    AircraftState state;
    for (std::size_t p = 0; p < kMsfsVariables.size(); ++p) {
        double value;
        // Copied bytewise because the span promises no alignment for a double.
        std::memcpy(&value, values.data() + p * sizeof(double), sizeof(double));
        const MsfsVariable& variable = kMsfsVariables[p];
        if (variable.flag != nullptr) {
            state.*variable.flag = value > 0.5;  // NaN compares false
        } else {
            state.*variable.number = value;
        }
    }
    return state;
}

}  // namespace quilmora
