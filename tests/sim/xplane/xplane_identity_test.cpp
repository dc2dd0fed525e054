#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xplane_provider_fixture.h"

namespace quilmora {
namespace {

using namespace xplane_test;

constexpr std::int32_t kIcaoRow = kXPlaneIdentityFirstIndex;
constexpr std::int32_t kTitleRow = kXPlaneIdentityFirstIndex + 40;

// A reply carrying `text` and its ending zero on the rows from `first`, as X-Plane streams a
// byte array asked for element by element.
std::vector<std::uint8_t> text_reply(std::int32_t first, std::string_view text) {
    std::vector<std::pair<std::int32_t, float>> entries;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        entries.emplace_back(first + static_cast<std::int32_t>(i), static_cast<float>(byte));
    }
    return rref_reply(std::move(entries));
}

class XPlaneIdentityTest : public XPlaneProviderTest {
protected:
    std::uint16_t connect_and_check_rows() {
        provider->connect();
        const auto seen = all_requests();
        const std::uint16_t port = expect_table(seen, 0, 10);
        expect_rows(seen, 17, 1, port);
        return port;
    }

    // The 40 bytes of the ICAO code and the 64 of the title, each on a row of its own at
    // `frequency`, from requests[from] on.
    static void expect_rows(const std::vector<SeenRequest>& requests, std::size_t from,
                            std::int32_t frequency, std::uint16_t port) {
        ASSERT_EQ(requests.size(), from + 104);
        for (std::size_t i = 0; i < 104; ++i) {
            const SeenRequest& r = requests[from + i];
            const std::string expected_path =
                i < 40 ? "sim/aircraft/view/acf_ICAO[" + std::to_string(i) + "]"
                       : "sim/aircraft/view/acf_ui_name[" + std::to_string(i - 40) + "]";
            EXPECT_EQ(r.frequency, frequency) << i;
            EXPECT_EQ(r.index, kXPlaneIdentityFirstIndex + static_cast<std::int32_t>(i));
            EXPECT_EQ(r.path, expected_path);
            EXPECT_EQ(r.from_port, port) << i;
        }
    }

    std::string identity_when(const std::function<bool(const SimReading&)>& done) {
        const SimReading reading = poll_until(done);
        return to_json(SimSource::xplane, reading.identity).dump();
    }
};

TEST_F(XPlaneIdentityTest, TheBytesOfBothTextsMakeTheIdentityOnceAllHaveCome) {
    const std::uint16_t port = connect_and_check_rows();

    // The ICAO code alone is not an identity yet: the title is still unknown.
    reply(port, text_reply(kIcaoRow, "B738"));
    const SimReading partial = poll_until_connected();
    EXPECT_TRUE(partial.connected);
    EXPECT_FALSE(partial.identity);

    reply(port, text_reply(kTitleRow, "Boeing 737-800X"));
    EXPECT_EQ(identity_when([](const SimReading& r) { return r.identity.has_value(); }),
              R"({"source":"xplane","icao":"B738","title":"Boeing 737-800X"})");

    // Another aircraft: shorter texts, so the zero comes earlier and the old bytes after it
    // count for nothing.
    reply(port, text_reply(kIcaoRow, "C172"));
    reply(port, text_reply(kTitleRow, "Cessna 172"));
    EXPECT_EQ(identity_when([](const SimReading& r) {
                  return r.identity && r.identity->title == "Cessna 172";
              }),
              R"({"source":"xplane","icao":"C172","title":"Cessna 172"})");
}

TEST_F(XPlaneIdentityTest, RowsAreCancelledOnCloseAndAskedForAgainWithTheIdentityForgotten) {
    const std::uint16_t port = connect_and_check_rows();
    reply(port, text_reply(kIcaoRow, "B738"));
    reply(port, text_reply(kTitleRow, "Boeing 737-800X"));
    poll_until([](const SimReading& r) { return r.identity.has_value(); });

    // X-Plane goes silent: the next subscription comes from a new port.
    clock.advance(4s);
    const SimReading silent = provider->poll();
    EXPECT_FALSE(silent.identity);
    const auto seen = all_requests();
    ASSERT_EQ(seen.size(), 2 * 121u);
    expect_table(seen, 0, 0);
    expect_rows({seen.begin(), seen.begin() + 121}, 17, 0, port);
    const std::uint16_t new_port = expect_table(seen, 121, 10);
    expect_rows({seen.begin() + 121, seen.end()}, 17, 1, new_port);

    // Bytes of the old aircraft are forgotten: nothing is known until the new port hears them.
    reply(new_port, rref_reply({{0, 1.0f}}));
    EXPECT_FALSE(poll_until_connected().identity);
}

}  // namespace
}  // namespace quilmora
