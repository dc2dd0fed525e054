#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quilmora {

// The system's cryptography, one file per system: libsodium on Linux, BCrypt on Windows.
// Both throw std::runtime_error when the system cannot provide.
void fill_random(std::span<std::uint8_t> bytes);
std::array<std::uint8_t, 32> sha256(std::string_view data);

}  // namespace quilmora
