#include "minisign_signer.h"

#include <sodium.h>

#include <stdexcept>

namespace quilmora::testing {
namespace {

template <std::size_t N>
std::string_view view(const std::array<unsigned char, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

const unsigned char* data_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string base64(std::string_view bytes) {
    const auto variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), data_of(bytes), bytes.size(), variant);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

SigningKey SigningKey::generate() {
    if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
    SigningKey key;
    randombytes_buf(key.id.data(), key.id.size());
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    return key;
}

std::string SigningKey::public_key_file() const {
    return "untrusted comment: minisign public key for tests\n" +
           base64("Ed" + std::string(view(id)) + std::string(view(public_key))) + "\n";
}

std::string SigningKey::setting() const {
    return base64(public_key_file());
}

std::string SignatureFile::text() const {
    return "untrusted comment: signature from a test key\n" +
           base64(algorithm + std::string(view(key_id)) + std::string(view(signature))) +
           "\ntrusted comment: " + trusted_comment + "\n" + base64(view(global_signature)) + "\n";
}

std::string SignatureFile::encoded() const {
    return base64(text());
}

SignatureFile sign(const SigningKey& key, std::string_view data, bool prehashed,
                   std::string trusted_comment) {
    SignatureFile file;
    file.algorithm = prehashed ? "ED" : "Ed";
    file.key_id = key.id;
    file.trusted_comment = std::move(trusted_comment);
    std::string message(data);
    if (prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), data_of(data), data.size(), nullptr, 0);
        message = view(hash);
    }
    crypto_sign_detached(file.signature.data(), nullptr, data_of(message), message.size(),
                         key.secret_key.data());
    const std::string global = std::string(view(file.signature)) + file.trusted_comment;
    crypto_sign_detached(file.global_signature.data(), nullptr, data_of(global), global.size(),
                         key.secret_key.data());
    return file;
}

}  // namespace quilmora::testing
