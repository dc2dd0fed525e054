#include "sim/xplane/xplane_identity.h"

#include <algorithm>

namespace quilmora {

namespace {

constexpr std::string_view kIcaoDataref = "sim/aircraft/view/acf_ICAO";
constexpr std::size_t kIcaoBytes = 40;
// The array is longer; a title that does not fit in 64 bytes is cut there.
constexpr std::string_view kTitleDataref = "sim/aircraft/view/acf_ui_name";
constexpr std::size_t kTitleBytes = 64;

}  // namespace

XPlaneIdentityRows::XPlaneIdentityRows()
    : icao_{kXPlaneIdentityFirstIndex, std::vector<std::optional<float>>(kIcaoBytes)},
      title_{kXPlaneIdentityFirstIndex + static_cast<std::int32_t>(kIcaoBytes),
             std::vector<std::optional<float>>(kTitleBytes)} {
    for (std::size_t i = 0; i < kIcaoBytes; ++i) {
        paths_.push_back(std::string(kIcaoDataref) + "[" + std::to_string(i) + "]");
    }
    for (std::size_t i = 0; i < kTitleBytes; ++i) {
        paths_.push_back(std::string(kTitleDataref) + "[" + std::to_string(i) + "]");
    }
}

std::vector<std::int32_t> XPlaneIdentityRows::indexes() const {
    std::vector<std::int32_t> indexes;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        indexes.push_back(kXPlaneIdentityFirstIndex + static_cast<std::int32_t>(i));
    }
    return indexes;
}

std::optional<std::string_view> XPlaneIdentityRows::path(std::int32_t index) const {
    if (index < kXPlaneIdentityFirstIndex) return std::nullopt;
    const auto offset = static_cast<std::size_t>(index - kXPlaneIdentityFirstIndex);
    if (offset >= paths_.size()) return std::nullopt;
    return paths_[offset];
}

bool XPlaneIdentityRows::store(std::uint32_t index, float value) {
    for (Text* text : {&icao_, &title_}) {
        const auto first = static_cast<std::uint32_t>(text->first_index);
        if (index >= first && index - first < text->bytes.size()) {
            text->bytes[index - first] = value;
            return true;
        }
    }
    return false;
}

void XPlaneIdentityRows::forget_values() {
    std::ranges::fill(icao_.bytes, std::nullopt);
    std::ranges::fill(title_.bytes, std::nullopt);
}

std::optional<AircraftIdentity> XPlaneIdentityRows::identity() const {
    auto icao = text_of(icao_);
    auto title = text_of(title_);
    if (!icao || !title) return std::nullopt;
    return AircraftIdentity{std::move(*icao), std::move(*title)};
}

// None while a byte before the first zero is still missing: the text is not known yet.
std::optional<std::optional<std::string>> XPlaneIdentityRows::text_of(const Text& text) {
    std::vector<float> bytes;
    for (const auto& byte : text.bytes) {
        if (!byte) return std::nullopt;
        if (*byte == 0.0f) break;
        bytes.push_back(*byte);
    }
    std::string value = text_from_bytes(bytes);
    if (value.empty()) return std::optional<std::string>{};
    return std::optional<std::string>{std::move(value)};
}

}  // namespace quilmora
