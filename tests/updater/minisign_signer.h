#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quilmora::testing {

std::string base64(std::string_view bytes);

// A minisign key made at test time.
struct SigningKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> public_key{};
    std::array<unsigned char, 64> secret_key{};

    static SigningKey generate();
    std::string public_key_file() const;  // the two-line ".pub" text
    std::string setting() const;          // its base64, as the build setting holds it
};

// The parts of a minisign signature file, open to tampering before they are encoded.
struct SignatureFile {
    std::string algorithm;  // "ED" prehashed, "Ed" legacy
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature{};

    std::string text() const;     // the ".minisig" file
    std::string encoded() const;  // its base64, as a release manifest carries it
};

SignatureFile sign(const SigningKey& key, std::string_view data, bool prehashed = true,
                   std::string trusted_comment = "timestamp:1741334700\tfile:quilmora");

}  // namespace quilmora::testing
