#pragma once

#include <array>
#include <string_view>

#include "base/result.h"

namespace quilmora::updater {

// The key that update packages must be signed with: an Ed25519 key and the 8-byte id that
// signature files name it by.
struct MinisignPublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// Reads the build setting: base64 of the two-line key text (an untrusted comment line, then a
// base64 line of "Ed", the key id and the key).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view setting);

// Checks `data` against `signature`, the base64 of a minisign signature file: the signature
// over the data ("Ed") or over its BLAKE2b-512 hash ("ED"), made with `key`, and the global
// signature over that signature and the trusted comment. Anything unexpected is a refusal.
Status verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                       std::string_view data);

}  // namespace quilmora::updater
