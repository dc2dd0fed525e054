/*
 * Makes the secrets and codes that devices are paired with, and the digests they are checked by.
 * Random bytes become either hex text or decimal digits, and both the random text and the digests
 * go through the same hex helper.
 */
#include "server/secure_random.h"

#include <array>
#include <cstdint>
#include <span>

#include "server/system_crypto.h"

namespace quilmora {

namespace {

// Two characters a byte, the high half first: 0xa7 becomes "a7", so 16 random bytes give 32
// characters.
std::string hex(std::span<const std::uint8_t> bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace

std::string random_text(std::size_t bytes) {
    std::string raw(bytes, '\0');
    fill_random(std::span(reinterpret_cast<std::uint8_t*>(raw.data()), raw.size()));
    return hex(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
}

std::string random_digits(std::size_t count) {
    // 250 is the largest multiple of ten a byte holds: bytes from 250 up are drawn again, so
    // that no digit comes up more often than another.
    constexpr std::uint8_t kFairBytes = 250;
    std::string digits;
    digits.reserve(count);
    std::array<std::uint8_t, 16> bytes{};
    while (digits.size() < count) {
        fill_random(bytes);
        for (const auto byte : bytes) {
            // Each digit has 25 of the 250 accepted bytes, 137 giving '7' for one; with all 256,
            // the digits 0 to 5 would have 26. Bytes left over once the count is reached are
            // discarded.
            if (byte < kFairBytes && digits.size() < count)
                digits += static_cast<char>('0' + byte % 10);
        }
    }
    return digits;
}

std::string secret_digest(std::string_view secret) {
    return hex(sha256(secret));
}

bool same_digest(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Differences are gathered over the whole length instead of returning at the first one.
        // Only unequal lengths end early, and digests from secret_digest all have the same length.
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

}  // namespace quilmora
