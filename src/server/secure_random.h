#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quilmora {

// `bytes` random bytes from the system's secure generator, as lowercase hex.
std::string random_text(std::size_t bytes);

// `count` decimal digits from the same generator, each digit equally likely: a code to type.
std::string random_digits(std::size_t count);

// The hex SHA-256 digest of a secret: what is kept of a device token, never the token.
std::string secret_digest(std::string_view secret);

// Compares two digests in time that does not depend on where they differ.
bool same_digest(std::string_view left, std::string_view right);

}  // namespace quilmora
