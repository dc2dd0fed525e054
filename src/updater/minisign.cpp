#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quilmora::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kLegacyTag = "Ed";
constexpr std::string_view kPrehashedTag = "ED";
constexpr std::size_t kTagBytes = 2;
constexpr std::size_t kKeyIdBytes = 8;
constexpr std::size_t kKeyLineBytes = kTagBytes + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureLineBytes = kTagBytes + kKeyIdBytes + crypto_sign_BYTES;

bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict standard base64 with padding; trailing or foreign characters make it unreadable.
std::optional<std::string> decode_base64(std::string_view text) {
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    if (end != text.data() + text.size()) return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The lines of a key or signature text; a final line break and CR line ends are tolerated.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto at = text.find('\n');
        auto line = text.substr(0, at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return lines;
}

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string hex_key_id(std::string_view id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Minisign prints key ids as a little-endian number.
    for (auto c = id.rbegin(); c != id.rend(); ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view setting) {
    using Parsed = Result<MinisignPublicKey>;
    if (!sodium_ready()) return Parsed::failure("the signature library did not start");
    const auto text = decode_base64(setting);
    if (!text) return Parsed::failure("the public key is not base64");
    const auto lines = lines_of(*text);
    if (lines.size() != 2) return Parsed::failure("the public key text is not two lines");
    if (!lines[0].starts_with(kUntrustedPrefix)) {
        return Parsed::failure("the public key text does not start with its comment line");
    }
    const auto key_line = decode_base64(lines[1]);
    if (!key_line || key_line->size() != kKeyLineBytes) {
        return Parsed::failure("the public key line is not a minisign key");
    }
    if (std::string_view(*key_line).substr(0, kTagBytes) != kLegacyTag) {
        return Parsed::failure("the public key is not an Ed25519 key");
    }
    MinisignPublicKey key;
    std::copy_n(key_line->begin() + kTagBytes, kKeyIdBytes, key.key_id.begin());
    std::copy_n(key_line->begin() + kTagBytes + kKeyIdBytes, key.key.size(), key.key.begin());
    return Parsed::success(key);
}

Status verify_minisign(const MinisignPublicKey& key, std::string_view signature,
                       std::string_view data) {
    if (!sodium_ready()) return Status::failure("the signature library did not start");
    const auto text = decode_base64(signature);
    if (!text) return Status::failure("the signature is not base64");
    const auto lines = lines_of(*text);
    if (lines.size() != 4) return Status::failure("the signature file is not four lines");
    if (!lines[0].starts_with(kUntrustedPrefix)) {
        return Status::failure("the signature file does not start with its comment line");
    }
    if (!lines[2].starts_with(kTrustedPrefix)) {
        return Status::failure("the signature file has no trusted comment");
    }
    const auto signature_line = decode_base64(lines[1]);
    if (!signature_line || signature_line->size() != kSignatureLineBytes) {
        return Status::failure("the signature line is not a minisign signature");
    }
    const auto global_signature = decode_base64(lines[3]);
    if (!global_signature || global_signature->size() != crypto_sign_BYTES) {
        return Status::failure("the global signature line is not a signature");
    }

    const std::string_view fields(*signature_line);
    const auto tag = fields.substr(0, kTagBytes);
    const auto key_id = fields.substr(kTagBytes, kKeyIdBytes);
    const auto package_signature = fields.substr(kTagBytes + kKeyIdBytes);
    if (key_id !=
        std::string_view(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size())) {
        return Status::failure("the package was signed with another key (id " + hex_key_id(key_id) +
                               ")");
    }

    std::string_view signed_message = data;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    if (tag == kPrehashedTag) {
        if (crypto_generichash(hash.data(), hash.size(), bytes_of(data), data.size(), nullptr, 0) !=
            0) {
            return Status::failure("the package could not be hashed");
        }
        signed_message = std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size());
    } else if (tag != kLegacyTag) {
        return Status::failure("the signature algorithm is not supported");
    }
    if (crypto_sign_verify_detached(bytes_of(package_signature), bytes_of(signed_message),
                                    signed_message.size(), key.key.data()) != 0) {
        return Status::failure("the package does not match its signature");
    }

    // The trusted comment is only trustworthy once the global signature binds it to the
    // package signature.
    const auto trusted_comment = lines[2].substr(kTrustedPrefix.size());
    std::string global_message(package_signature);
    global_message += trusted_comment;
    if (crypto_sign_verify_detached(bytes_of(*global_signature), bytes_of(global_message),
                                    global_message.size(), key.key.data()) != 0) {
        return Status::failure("the trusted comment does not match its signature");
    }
    return succeeded();
}

}  // namespace quilmora::updater
