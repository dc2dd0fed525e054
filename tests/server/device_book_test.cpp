#include "server/device_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fake_clock.h"
#include "support/temp_folder.h"

namespace quilmora {
namespace {

using testing::FakeClock;
using testing::TempFolder;

struct Book {
    TempFolder folder;
    FakeClock clock;
    std::int64_t wall = 1'700'000'000'000;
    DeviceBook book{folder.path() / "devices.json", clock, [this] { return wall; }};
};

TEST(DeviceBook, ACodeAdmitsOneDeviceOnceBeforeItExpires) {
    Book book;
    const auto code = book.book.new_code();
    EXPECT_EQ(code.code.size(), 32u);  // 128 bits in hex
    EXPECT_EQ(code.expires_in, std::chrono::minutes(10));

    const auto paired = book.book.pair(code.code, "Phone\n\x01 on the kneeboard");
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(paired));
    const auto& grant = std::get<DeviceGrant>(paired);
    EXPECT_EQ(grant.token.size(), 64u);  // 256 bits
    EXPECT_EQ(grant.device.name, "Phone on the kneeboard");
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(code.code, "again")),
              PairingRefusal::unknown_code);

    const auto late = book.book.new_code();
    book.clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(late.code, "late")),
              PairingRefusal::unknown_code);
    const auto replaced = book.book.new_code();
    book.book.new_code();
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(replaced.code, "old")),
              PairingRefusal::unknown_code);
}

TEST(DeviceBook, KeepsOnlyTokenDigestsAndForgetsARevokedDevice) {
    Book book;
    const auto grant = std::get<DeviceGrant>(book.book.pair(book.book.new_code().code, "Tablet"));
    book.wall += 5000;
    ASSERT_TRUE(book.book.admit(grant.token));
    EXPECT_FALSE(book.book.admit(grant.token + "x"));

    std::ifstream file(book.folder.path() / "devices.json");
    std::stringstream saved;
    saved << file.rdbuf();
    EXPECT_EQ(saved.str().find(grant.token), std::string::npos);

    // A restarted core knows the device from the file, last seen included.
    FakeClock clock;
    DeviceBook reloaded(book.folder.path() / "devices.json", clock, [] { return 0; });
    ASSERT_EQ(reloaded.devices().size(), 1u);
    EXPECT_EQ(reloaded.devices()[0].last_seen, book.wall);
    EXPECT_TRUE(reloaded.knows(grant.token));
    EXPECT_TRUE(reloaded.revoke(grant.device.id));
    EXPECT_FALSE(reloaded.knows(grant.token));
    EXPECT_FALSE(reloaded.revoke(grant.device.id));
}

TEST(DeviceBook, LimitsPairingAttemptsPerMinute) {
    Book book;
    for (int attempt = 0; attempt < kPairingAttemptsPerMinute; ++attempt) {
        EXPECT_EQ(std::get<PairingRefusal>(book.book.pair("guess", "x")),
                  PairingRefusal::unknown_code);
    }
    const auto code = book.book.new_code();
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(code.code, "x")),
              PairingRefusal::too_many_attempts);
    book.clock.advance(std::chrono::minutes(1));
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(code.code, "x")));
}

}  // namespace
}  // namespace quilmora
