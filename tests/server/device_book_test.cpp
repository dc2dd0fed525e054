/*
 * Drives pairing, token checks, naming and persistence of a DeviceBook with time moved by hand.
 * Tests ask the book for a code, trade it through pair for a grant, then use the grant's token
 * with admit and role_of, or its device id with revoke and rename. Two time sources matter: the
 * fake clock decides when codes, guess limits and saves fall due, while the wall value only
 * supplies the recorded times. What is saved is checked by reading devices.json as text or by
 * opening a second book on the same path.
 */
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

// Member order matters: the book is built from the folder's path, the clock and a lambda over
// wall, so those come first, and they outlive it because members are destroyed in reverse order.
// The lambda holds this, so the struct is built in place and not copied.
struct Book {
    TempFolder folder;
    FakeClock clock;
    // In milliseconds: the reconnect test adds 1000 for each simulated second. It moves
    // independently of the clock, so a test that needs both must advance both.
    std::int64_t wall = 1'700'000'000'000;
    DeviceBook book{folder.path() / "devices.json", clock, [this] { return wall; }};
};

// A code stops working by being used, by growing old or by being replaced. The caller cannot tell
// these apart, since each gives unknown_code.
TEST(DeviceBook, ACodeAdmitsOneDeviceOnceBeforeItExpires) {
    Book book;
    const auto code = book.book.new_code();
    EXPECT_EQ(code.code.size(), 32u);  // 128 bits in hex
    EXPECT_EQ(code.expires_in, std::chrono::minutes(10));

    // The newline and the control byte vanish without leaving a space behind, so the name comes
    // back with the single space that follows them.
    const auto paired = book.book.pair(code.code, "Phone\n\x01 on the kneeboard");
    // Stops the test on a refusal, because std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(paired));
    const auto& grant = std::get<DeviceGrant>(paired);
    EXPECT_EQ(grant.token.size(), 64u);  // 256 bits
    EXPECT_EQ(grant.device.name, "Phone on the kneeboard");
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(code.code, "again")),
              PairingRefusal::unknown_code);

    const auto late = book.book.new_code();
    // Exactly ten minutes is already too late; the code does not live through its last instant.
    book.clock.advance(std::chrono::minutes(10));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(late.code, "late")),
              PairingRefusal::unknown_code);
    const auto replaced = book.book.new_code();
    // The returned code is unused. Issuing it is what ends the previous one, with no time passing
    // in between.
    book.book.new_code();
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(replaced.code, "old")),
              PairingRefusal::unknown_code);
}

// The plain token is handed out in the grant. The file must not contain it, yet a second book
// opened on that file has to recognise it.
TEST(DeviceBook, KeepsOnlyTokenDigestsAndForgetsARevokedDevice) {
    Book book;
    const auto grant = std::get<DeviceGrant>(book.book.pair(book.book.new_code().code, "Tablet"));
    // Wall time gives the value to record and the clock makes the save due, so both move before
    // admit. Without the clock step the new time would stay in memory and the reloaded book would
    // show an older one.
    book.wall += 5000;
    book.clock.advance(kLastSeenSavePeriod);
    ASSERT_TRUE(book.book.admit(grant.token));
    EXPECT_FALSE(book.book.admit(grant.token + "x"));

    std::ifstream file(book.folder.path() / "devices.json");
    std::stringstream saved;
    saved << file.rdbuf();
    // This would hold for an empty string too; the reload below shows that the device really is in
    // the file.
    EXPECT_EQ(saved.str().find(grant.token), std::string::npos);

    // A restarted core knows the device from the file, last seen included.
    FakeClock clock;
    // The second book's wall time is 0, so a last_seen equal to book.wall can only have come from
    // the file.
    DeviceBook reloaded(book.folder.path() / "devices.json", clock, [] { return 0; });
    ASSERT_EQ(reloaded.devices().size(), 1u);
    EXPECT_EQ(reloaded.devices()[0].last_seen, book.wall);
    EXPECT_EQ(reloaded.role_of(grant.token), ScreenRole::second);
    EXPECT_TRUE(reloaded.revoke(grant.device.id));
    EXPECT_EQ(reloaded.role_of(grant.token), std::nullopt);
    // revoke reports whether it removed a device, so the same id gives false the second time.
    EXPECT_FALSE(reloaded.revoke(grant.device.id));
}

TEST(DeviceBook, OnlyTheWindowCodeOnThisComputerPairsTheMainWindowWhichIsNeitherListedNorSaved) {
    Book book;
    const auto window = book.book.new_window_code();
    const auto phone = book.book.new_code();
    // Each code has its own slot: asking for one leaves the other working.
    const auto refused = book.book.pair(window.code, "Phone on the network", "127.0.0.1", false);
    // The false flag causes this refusal, not the address, which is the same in the successful
    // pairing below. The refusal does not spend the window code either.
    EXPECT_EQ(std::get<PairingRefusal>(refused), PairingRefusal::unknown_code);

    const auto on_this_computer = book.book.pair(phone.code, "Browser here", "127.0.0.1", true);
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(on_this_computer));
    const auto& second = std::get<DeviceGrant>(on_this_computer);
    // Being on this computer does not raise the role by itself; the phone's code still gives a
    // second screen.
    EXPECT_EQ(second.device.role, ScreenRole::second);

    const auto paired = book.book.pair(window.code, "Edge on Windows", "127.0.0.1", true);
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(paired));
    const auto& main = std::get<DeviceGrant>(paired);
    EXPECT_EQ(main.device.role, ScreenRole::main);
    EXPECT_EQ(book.book.role_of(main.token), ScreenRole::main);
    EXPECT_EQ(book.book.role_of(second.token), ScreenRole::second);
    EXPECT_EQ(book.book.admit(main.token)->role, ScreenRole::main);
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(window.code, "again", "127.0.0.1", true)),
              PairingRefusal::unknown_code);

    // Two screens have paired but one is listed. The main window is left out, and revoke answers
    // false for its id.
    ASSERT_EQ(book.book.devices().size(), 1u);
    EXPECT_EQ(book.book.devices()[0].id, second.device.id);
    EXPECT_FALSE(book.book.revoke(main.device.id));
    FakeClock clock;
    // Reopening the file forgets the main window's token and keeps the second screen's, so the
    // main window has to pair anew after a restart.
    DeviceBook reloaded(book.folder.path() / "devices.json", clock, [] { return 0; });
    EXPECT_EQ(reloaded.role_of(main.token), std::nullopt);
    EXPECT_EQ(reloaded.role_of(second.token), ScreenRole::second);

    const auto late = book.book.new_window_code();
    book.clock.advance(kPairingCodeLifetime);
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(late.code, "late", "127.0.0.1", true)),
              PairingRefusal::unknown_code);
}

// With a limit of N, wrong guesses 1 to N from one address get unknown_code and guess N + 1 gets
// too_many_attempts.
TEST(DeviceBook, LimitsWrongCodesPerAddressAndAlwaysTakesAValidOne) {
    Book book;
    constexpr auto kGuesser = "192.0.2.5";
    for (int attempt = 0; attempt < kPairingAttemptsPerMinute; ++attempt) {
        EXPECT_EQ(std::get<PairingRefusal>(book.book.pair("guess", "x", kGuesser)),
                  PairingRefusal::unknown_code);
    }
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair("guess", "x", kGuesser)),
              PairingRefusal::too_many_attempts);
    // Somebody else's wrong codes cost the pilot nothing.
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair("typo", "x", "192.0.2.7")),
              PairingRefusal::unknown_code);
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(
        book.book.pair(book.book.new_code().code, "Phone", "192.0.2.7")));
    // Even the guesser's own valid code passes.
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(
        book.book.pair(book.book.new_code().code, "Tablet", kGuesser)));
    // After a minute the answer is unknown_code again: the guess is judged once more and not just
    // turned away.
    book.clock.advance(std::chrono::minutes(1));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair("guess", "x", kGuesser)),
              PairingRefusal::unknown_code);
}

// An offer carries a link code and six digits, each with its own lifetime. offer() tells which of
// them still work, the link first.
TEST(DeviceBook, AShortCodeOfSixDigitsAdmitsOneDeviceForTwoMinutes) {
    Book book;
    const auto offer = book.book.new_code();
    EXPECT_EQ(offer.short_code.size(), kShortCodeDigits);
    EXPECT_EQ(offer.short_code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(offer.short_expires_in, std::chrono::minutes(2));
    EXPECT_EQ(book.book.offer(), (PairingOffer{true, true}));

    // One second before the end the digits still pair; the late offer below shows that the full
    // lifetime is too long.
    book.clock.advance(kShortCodeLifetime - std::chrono::seconds(1));
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(offer.short_code, "Phone")));
    // Either code spends the whole offer.
    EXPECT_EQ(book.book.offer(), (PairingOffer{false, false}));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(offer.short_code, "again")),
              PairingRefusal::unknown_code);
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(offer.code, "again")),
              PairingRefusal::unknown_code);

    // The other way round: pairing by link ends the digits, although no time has passed.
    const auto by_link = book.book.new_code();
    ASSERT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(by_link.code, "Tablet")));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(by_link.short_code, "late")),
              PairingRefusal::unknown_code);

    const auto late = book.book.new_code();
    book.clock.advance(kShortCodeLifetime);
    // The link lives ten minutes, so at this point only the digits have run out.
    EXPECT_EQ(book.book.offer(), (PairingOffer{true, false}));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(late.short_code, "late")),
              PairingRefusal::unknown_code);
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(late.code, "Laptop")));
}

// A wrong six digits that differs from `code`.
std::string other_digits(const std::string& code, int n) {
    // For n = 4 this gives 100004. Should that be the real code, 200004 is returned instead, which
    // differs in its first digit. Any n from 0 to 99999 keeps the result at six digits.
    auto wrong = std::to_string(100000 + n);
    return wrong == code ? std::to_string(200000 + n) : wrong;
}

TEST(DeviceBook, FiveWrongShortCodesFromAnyDevicesRetireItButNotTheLink) {
    Book book;
    const auto offer = book.book.new_code();
    // Other wrong codes are no guesses at the six digits.
    book.book.pair("12345", "x", "192.0.2.1");
    // This has the length of a link code. If it or the five digits before it counted, the loop
    // below would retire the short code early.
    book.book.pair(std::string(32, 'a'), "x", "192.0.2.1");
    // Makes one guess fewer than the limit, each from a different address, which shows that the
    // count belongs to the offer and not to an address.
    for (int attempt = 0; attempt < kShortCodeWrongTries - 1; ++attempt) {
        const auto address = "192.0.2." + std::to_string(10 + attempt);
        EXPECT_EQ(std::get<PairingRefusal>(
                      book.book.pair(other_digits(offer.short_code, attempt), "x", address)),
                  PairingRefusal::unknown_code);
    }
    EXPECT_TRUE(book.book.offer().short_code);
    // 99 lies outside the loop's numbers, so this is a new wrong code from a new address, and the
    // one that reaches the limit.
    book.book.pair(other_digits(offer.short_code, 99), "x", "192.0.2.99");
    EXPECT_EQ(book.book.offer(), (PairingOffer{true, false}));
    EXPECT_EQ(std::get<PairingRefusal>(book.book.pair(offer.short_code, "Phone")),
              PairingRefusal::unknown_code);
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(offer.code, "Phone")));

    // A new offer has a fresh count.
    const auto next = book.book.new_code();
    for (int attempt = 0; attempt < kShortCodeWrongTries - 1; ++attempt) {
        book.book.pair(other_digits(next.short_code, attempt), "x");
    }
    EXPECT_TRUE(std::holds_alternative<DeviceGrant>(book.book.pair(next.short_code, "Tablet")));
}

TEST(DeviceBook, NumbersADeviceWhoseNameIsTaken) {
    Book book;
    // Asks for a fresh code on each call, since a code works once, and returns a copy of the
    // device that outlives the temporary grant.
    const auto pair_named = [&](const std::string& name) {
        return std::get<DeviceGrant>(book.book.pair(book.book.new_code().code, name)).device;
    };
    EXPECT_EQ(pair_named("Chrome on Android phone").name, "Chrome on Android phone");
    EXPECT_EQ(pair_named("Chrome on Android phone").name, "Chrome on Android phone 2");
    const auto third = pair_named("Chrome on Android phone");
    EXPECT_EQ(third.name, "Chrome on Android phone 3");
    EXPECT_EQ(pair_named("Safari on iPad").name, "Safari on iPad");
    // Revoking the holder frees its number, so the next device of that name becomes 3 and not 4.
    ASSERT_TRUE(book.book.revoke(third.id));
    EXPECT_EQ(pair_named("Chrome on Android phone").name, "Chrome on Android phone 3");
    // The number fits in the longest name.
    const std::string longest(64, 'n');
    // The suffix takes two of the 64 bytes, so 62 letters remain: 62 + 2 = 64.
    pair_named(longest);
    EXPECT_EQ(pair_named(longest).name, std::string(62, 'n') + " 2");
}

// Opens the file anew on each call, so the text is what is saved at that moment; it is empty if
// the file cannot be opened.
std::string saved_text(const TempFolder& folder) {
    std::ifstream file(folder.path() / "devices.json");
    std::stringstream saved;
    saved << file.rdbuf();
    return saved.str();
}

TEST(DeviceBook, WritesLastSeenTimesAtMostOnceAMinuteAndRenamesAtOnce) {
    Book book;
    const auto grant = std::get<DeviceGrant>(book.book.pair(book.book.new_code().code, "Tablet"));
    const auto after_pairing = saved_text(book.folder);
    // Fifty reconnects a second apart stay within the minute, so the file keeps its text from the
    // pairing. Ten more seconds below make 60, and the next admit writes.
    for (int reconnect = 0; reconnect < 50; ++reconnect) {
        book.wall += 1000;
        book.clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(book.book.admit(grant.token));
    }
    EXPECT_EQ(saved_text(book.folder), after_pairing);
    EXPECT_EQ(book.book.devices()[0].last_seen, book.wall);  // known at once all the same
    book.clock.advance(std::chrono::seconds(10));
    // wall stood still during those ten seconds, so the time expected in the file is that of the
    // last reconnect.
    book.book.admit(grant.token);
    EXPECT_NE(saved_text(book.folder).find(std::to_string(book.wall)), std::string::npos);

    // rename hands back the name as stored, or an error that quotes the unknown id.
    EXPECT_EQ(book.book.rename(grant.device.id, "Kneeboard iPad").value(), "Kneeboard iPad");
    EXPECT_NE(saved_text(book.folder).find("Kneeboard iPad"), std::string::npos);
    EXPECT_EQ(book.book.rename("nobody", "x").error(), "no device \"nobody\"");
}

// The limit is 64 bytes, not characters. 63 letters and a two-byte é make 65, so the whole é goes;
// 62 letters and é make exactly 64 and stay. A name with nothing left after cleaning becomes
// "Browser".
TEST(DeviceBook, CutsANameOnlyWhenTooLongAndNeverInsideACharacter) {
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"Pilot é", "Pilot é"},
        {"Пилот", "Пилот"},
        {std::string(63, 'a') + "é", std::string(63, 'a')},  // é would end past the 64th byte
        {std::string(62, 'a') + "é", std::string(62, 'a') + "é"},
        {std::string(70, 'b'), std::string(64, 'b')},
        {"\x01\n", "Browser"},
    };
    // A new book for each case keeps a name from being numbered because an earlier case took it.
    for (const auto& [given, kept] : cases) {
        Book book;
        const auto grant = std::get<DeviceGrant>(book.book.pair(book.book.new_code().code, given));
        EXPECT_EQ(grant.device.name, kept) << given;
    }
}

}  // namespace
}  // namespace quilmora
