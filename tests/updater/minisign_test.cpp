#include "updater/minisign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "minisign_signer.h"
#include "support/temp_folder.h"

namespace quilmora::updater {
namespace {

using testing::base64;
using testing::SignatureFile;
using testing::SigningKey;

using namespace std::string_literals;

const std::string kPackage =
    "\x7f"
    "ELF new quilmora binary\n\0with bytes of every kind\xff"s;

MinisignPublicKey key_of(const SigningKey& signer) {
    const auto key = parse_minisign_public_key(signer.setting());
    EXPECT_TRUE(key.ok()) << key.error();
    return key.ok() ? key.value() : MinisignPublicKey{};
}

TEST(MinisignPublicKey, ReadsTheKeyIdAndKey) {
    const auto signer = SigningKey::generate();
    const auto key = parse_minisign_public_key(signer.setting());
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key.value().key_id, signer.id);
    EXPECT_EQ(key.value().key, signer.public_key);
}

TEST(MinisignPublicKey, RefusesMalformedSettings) {
    const auto signer = SigningKey::generate();
    const auto key_line = signer.public_key_file().substr(signer.public_key_file().find('\n') + 1);
    const auto key_bytes = [&] {
        std::string bytes = "Ed";
        bytes.append(reinterpret_cast<const char*>(signer.id.data()), signer.id.size());
        bytes.append(reinterpret_cast<const char*>(signer.public_key.data()), 32);
        return bytes;
    }();
    const struct {
        const char* name;
        std::string setting;
    } rows[] = {
        {"empty", ""},
        {"not base64", "untrusted comment: key"},
        {"base64 without padding", signer.setting().substr(0, signer.setting().find('='))},
        {"only the key line", base64(key_line)},
        {"key line as the setting", key_line.substr(0, key_line.size() - 1)},
        {"no comment prefix", base64("minisign public key\n" + key_line)},
        {"short key", base64("untrusted comment: k\n" + base64(key_bytes.substr(0, 41)) + "\n")},
        {"other algorithm", base64("untrusted comment: k\n" + base64("Ex" + key_bytes.substr(2)))},
        {"a third line", base64(signer.public_key_file() + "extra\n")},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(parse_minisign_public_key(row.setting).ok()) << row.name;
    }
}

TEST(MinisignVerify, AcceptsPrehashedAndLegacySignatures) {
    const auto signer = SigningKey::generate();
    for (const bool prehashed : {true, false}) {
        const auto signature = testing::sign(signer, kPackage, prehashed);
        const auto verified = verify_minisign(key_of(signer), signature.encoded(), kPackage);
        EXPECT_TRUE(verified.ok()) << verified.error();
    }
    // Windows line ends in the signature file change nothing that is signed.
    auto crlf = testing::sign(signer, kPackage).text();
    for (auto at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.insert(at, "\r");
    }
    EXPECT_TRUE(verify_minisign(key_of(signer), base64(crlf), kPackage).ok());
}

TEST(MinisignVerify, RefusesEveryAlteration) {
    const auto signer = SigningKey::generate();
    const auto other = SigningKey::generate();
    using Tamper = std::function<std::string()>;
    const auto signed_with = [&](const std::function<void(SignatureFile&)>& change) {
        auto file = testing::sign(signer, kPackage);
        change(file);
        return file.encoded();
    };
    const struct {
        const char* name;
        Tamper signature;
        std::string package;
    } rows[] = {
        {"one package byte flipped", [&] { return signed_with([](SignatureFile&) {}); },
         [] {
             auto changed = kPackage;
             changed[5] ^= 0x01;
             return changed;
         }()},
        {"package truncated", [&] { return signed_with([](SignatureFile&) {}); },
         kPackage.substr(0, kPackage.size() - 1)},
        {"trusted comment byte flipped",
         [&] { return signed_with([](SignatureFile& f) { f.trusted_comment[3] ^= 0x01; }); },
         kPackage},
        {"global signature byte flipped",
         [&] { return signed_with([](SignatureFile& f) { f.global_signature[0] ^= 0x01; }); },
         kPackage},
        {"signature byte flipped",
         [&] { return signed_with([](SignatureFile& f) { f.signature[63] ^= 0x01; }); }, kPackage},
        {"wrong key id", [&] { return signed_with([](SignatureFile& f) { f.key_id[7] ^= 0x01; }); },
         kPackage},
        {"legacy tag on a prehashed signature",
         [&] { return signed_with([](SignatureFile& f) { f.algorithm = "Ed"; }); }, kPackage},
        {"prehashed tag on a legacy signature",
         [&] {
             auto file = testing::sign(signer, kPackage, false);
             file.algorithm = "ED";
             return file.encoded();
         },
         kPackage},
        {"unknown algorithm tag",
         [&] { return signed_with([](SignatureFile& f) { f.algorithm = "EX"; }); }, kPackage},
        {"signed by another key under our key id",
         [&] {
             auto file = testing::sign(other, kPackage);
             file.key_id = signer.id;
             return file.encoded();
         },
         kPackage},
        {"not base64", [] { return std::string("untrusted comment: x"); }, kPackage},
        {"empty", [] { return std::string(); }, kPackage},
        {"three lines",
         [&] {
             const auto text = testing::sign(signer, kPackage).text();
             return base64(text.substr(0, text.rfind('\n', text.size() - 2) + 1));
         },
         kPackage},
        {"no trusted comment prefix",
         [&] {
             auto text = testing::sign(signer, kPackage).text();
             text.replace(text.find("trusted comment: ", 20), 17, "comment: ");
             return base64(text);
         },
         kPackage},
        {"signature line too short",
         [&] {
             auto text = testing::sign(signer, kPackage).text();
             const auto start = text.find('\n') + 1;
             const auto line = text.substr(start, text.find('\n', start) - start);
             return base64(text.replace(start, line.size(), base64("ED12345678")));
         },
         kPackage},
    };
    const auto key = key_of(signer);
    for (const auto& row : rows) {
        const auto verified = verify_minisign(key, row.signature(), row.package);
        EXPECT_FALSE(verified.ok()) << row.name;
        EXPECT_FALSE(verified.error().empty()) << row.name;
    }
}

// The real tool's files must pass, and our test signer's files must pass the real tool, so the
// update tests built on that signer check the true format.
TEST(MinisignVerify, AgreesWithTheMinisignTool) {
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "minisign is not installed";
    }
    const testing::TempFolder folder;
    const auto at = [&](const char* name) { return (folder.path() / name).string(); };
    folder.write("package", kPackage);
    ASSERT_EQ(std::system(("minisign -G -W -p " + at("tool.pub") + " -s " + at("tool.key") +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const auto tool_key = parse_minisign_public_key(base64(testing::read_file(at("tool.pub"))));
    ASSERT_TRUE(tool_key.ok()) << tool_key.error();
    for (const char* legacy : {"", "-l "}) {
        ASSERT_EQ(std::system(("minisign -S " + std::string(legacy) + "-s " + at("tool.key") +
                               " -m " + at("package") + " -x " + at("package.sig") +
                               " -t 'a trusted comment' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const auto signature = base64(testing::read_file(at("package.sig")));
        const auto verified = verify_minisign(tool_key.value(), signature, kPackage);
        EXPECT_TRUE(verified.ok()) << legacy << verified.error();
        EXPECT_FALSE(verify_minisign(tool_key.value(), signature, kPackage + "!").ok()) << legacy;
    }

    const auto signer = SigningKey::generate();
    folder.write("ours.pub", signer.public_key_file());
    for (const bool prehashed : {true, false}) {
        folder.write("ours.sig", testing::sign(signer, kPackage, prehashed).text());
        EXPECT_EQ(std::system(("minisign -V -q -p " + at("ours.pub") + " -m " + at("package") +
                               " -x " + at("ours.sig") + " >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << "prehashed " << prehashed;
    }
}

}  // namespace
}  // namespace quilmora::updater
