#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/aircraft_identity.h"

namespace quilmora {

// X-Plane reads a byte array over RREF one element per row; these are asked for once a second.
inline constexpr std::int32_t kXPlaneIdentityFrequency = 1;
// The identity's rows sit far above the table and the watched datarefs, which count up from the
// table's end and would need a billion changes of set to come near.
inline constexpr std::int32_t kXPlaneIdentityFirstIndex = 1'000'000'000;

// The rows that tell which aircraft X-Plane has loaded, its ICAO code and its title, one row per
// byte, and the bytes received on them.
class XPlaneIdentityRows {
public:
    XPlaneIdentityRows();

    // Every row's index, in order.
    std::vector<std::int32_t> indexes() const;
    // The element asked for on `index`, such as "sim/aircraft/view/acf_ICAO[3]"; none when the
    // index is not one of these rows.
    std::optional<std::string_view> path(std::int32_t index) const;

    // Keeps a byte received on `index`; false when the index is not one of these rows.
    bool store(std::uint32_t index, float value);
    // Every byte back to absent, as nothing is received yet.
    void forget_values();

    // Known once every byte of both texts up to its first zero has come; an empty text is null.
    std::optional<AircraftIdentity> identity() const;

private:
    struct Text {
        std::int32_t first_index;
        std::vector<std::optional<float>> bytes;
    };

    static std::optional<std::optional<std::string>> text_of(const Text& text);

    Text icao_;
    Text title_;
    std::vector<std::string> paths_;  // by index from the first row
};

}  // namespace quilmora
