#include <sodium.h>

#include <stdexcept>

#include "server/system_crypto.h"

namespace quilmora {

namespace {

void start_sodium() {
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("the secure random generator is not available");
}

}  // namespace

void fill_random(std::span<std::uint8_t> bytes) {
    start_sodium();
    randombytes_buf(bytes.data(), bytes.size());
}

std::array<std::uint8_t, 32> sha256(std::string_view data) {
    start_sodium();
    std::array<std::uint8_t, 32> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
    return digest;
}

}  // namespace quilmora
