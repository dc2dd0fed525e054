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
    EXPECT_EQ(reloaded.role_of(grant.token), ScreenRole::second);
    EXPECT_TRUE(reloaded.revoke(grant.device.id));
    EXPECT_EQ(reloaded.role_of(grant.token), std::nullopt);
    EXPECT_FALSE(reloaded.revoke(grant.device.id));
}

TEST(DeviceBook, OnlyTheWindowCodeOnThisComputerPairsTheMainWindowWhichIsNeitherListedNorSaved) {
    Book book;
    const auto window = book.book.new_window_code();
    const auto phone = book.book.new_code();
    // Each code has its own slot: asking for one leaves the other working.
    const auto refused = book.book.pair(window.code, "Phone on the network", false);
    EXPECT_EQ(std::get<PairingRefusal>(refused), PairingRefusal::unknown_code);

    const auto on_this_computer = book.book.pair(phone.code, "Browser here", true);
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(on_this_computer));
    const auto& second = std::get<DeviceGrant>(on_this_computer);
    EXPECT_EQ(second.device.role, ScreenRole::second);

    const auto paired = book.book.pair(window.code, "Edge on Windows", true);
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(paired));
    const auto& main = std::get<DeviceGrant>(paired);
    EXPECT_EQ(main.device.role, ScreenRole::main);
    EXPECT_EQ(book.book.role_of(main.token), ScreenRole::main);
    EXPECT_EQ(book.book.role_of(second.token), ScreenRole::second);
    EXPECT_EQ(book.book.admit(main.token)->role, ScreenRole::main);
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(window.code, "again", true)),
              PairingRefusal::unknown_code);

    ASSERT_EQ(book.book.devices().size(), 1u);
    EXPECT_EQ(book.book.devices()[0].id, second.device.id);
    EXPECT_FALSE(book.book.revoke(main.device.id));
    FakeClock clock;
    DeviceBook reloaded(book.folder.path() / "devices.json", clock, [] { return 0; });
    EXPECT_EQ(reloaded.role_of(main.token), std::nullopt);
    EXPECT_EQ(reloaded.role_of(second.token), ScreenRole::second);

    const auto late = book.book.new_window_code();
    book.clock.advance(kPairingCodeLifetime);
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(late.code, "late", true)),
              PairingRefusal::unknown_code);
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
