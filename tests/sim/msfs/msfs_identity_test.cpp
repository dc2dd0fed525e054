/*
 * Tests how the aircraft's identity, an ICAO code and a title, gets from two fixed-size texts into
 * the reading. The first two tests call the parsing functions directly; the other two go through
 * the provider, which registers a separate definition and request for the texts. The identity
 * lives apart from the flight data: it comes in its own messages and stays until another complete
 * one arrives or the connection ends.
 */
#include "sim/msfs/msfs_identity.h"

#include <gtest/gtest.h>

#include "msfs_provider_fixture.h"

namespace quilmora::msfs_test {
namespace {

using testing::text_data_message;

// The texts must be in the order of the definitions, model first and title second, because
// position alone tells them apart.
Message identity_message(const std::string& atc_model, const std::string& title) {
    return text_data_message(kMsfsIdentityRequestId, kMsfsIdentityDefinitionId, {atc_model, title});
}

// After the AC_MODEL key, in capitals or small letters and followed by an underscore or a space,
// the code runs to the next dot or the end; be58 keeps its small letters. An empty code or another
// key, such as ATC_NAME, gives nothing. A value that is no key is taken whole, with its outer
// spaces removed.
TEST(MsfsIdentityText, TheIcaoCodeComesOutOfTheModelKeyOrIsThePlainValue) {
    const struct {
        const char* value;
        std::optional<std::string> icao;
    } cases[] = {
        {"TT:ATCCOM.AC_MODEL_B738.0.text", "B738"},
        {"TT:ATCCOM.AC_MODEL A320.0.text", "A320"},
        {"ATCCOM.AC_MODEL_C172.0.text", "C172"},
        {"tt:atccom.ac_model_be58.0.text", "be58"},
        {"TT:ATCCOM.AC_MODEL_B350", "B350"},
        {"B350", "B350"},
        {"  A20N ", "A20N"},
        {"Cessna Skyhawk", "Cessna Skyhawk"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"TT:ATCCOM.AC_MODEL_.0.text", std::nullopt},
        {"TT:ATCCOM.ATC_NAME CESSNA.0.text", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(icao_from_atc_model(c.value), c.icao) << c.value;
}

TEST(MsfsIdentityText, BothTextsAreReadUpToTheirZeroAndAShortMessageGivesNone) {
    const Message full = identity_message("TT:ATCCOM.AC_MODEL_B738.0.text", "Boeing 737-800");
    const auto values = std::span(full).subspan(sc::kDataValuesOffset);
    EXPECT_EQ(decode_msfs_identity(values), (AircraftIdentity{"B738", "Boeing 737-800"}));
    EXPECT_EQ(decode_msfs_identity(values.first(kMsfsIdentityDataSize - 1)), std::nullopt);

    const Message empty = identity_message("", "");
    // Two empty texts are a valid answer with both parts absent, unlike the message one byte short
    // above, which gives no identity at all.
    EXPECT_EQ(decode_msfs_identity(std::span(empty).subspan(sc::kDataValuesOffset)),
              (AircraftIdentity{std::nullopt, std::nullopt}));
    // A title filling its whole field, without a zero, is taken whole.
    const Message long_title = identity_message("B738", std::string(256, 'X'));
    EXPECT_EQ(decode_msfs_identity(std::span(long_title).subspan(sc::kDataValuesOffset))->title,
              std::string(256, 'X'));
}

TEST_F(MsfsProviderTest, AsksForTheModelAndTitleAsTextsSentWhenTheyChange) {
    open_registered();
    const auto identity = sim.definitions_of(kMsfsIdentityDefinitionId);
    ASSERT_EQ(identity.size(), 2u);
    EXPECT_EQ(identity[0].variable, "ATC MODEL");
    EXPECT_EQ(identity[1].variable, "TITLE");
    for (const auto& call : identity) {
        EXPECT_EQ(call.data_type, 9u) << call.variable;  // STRING256
        EXPECT_TRUE(call.without_unit) << call.variable;
    }
    const auto requests = sim.requests_of(kMsfsIdentityDefinitionId);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_id, kMsfsIdentityRequestId);
    EXPECT_EQ(requests[0].period, 4u);  // checked once a second
    EXPECT_EQ(requests[0].flags, 1u);   // and sent when changed
}

TEST_F(MsfsProviderTest, TheIdentityFollowsTheAircraftAndIsForgottenWithTheConnection) {
    open_registered();
    sim.deliver(data_message(kReference));
    EXPECT_EQ(pass().identity, std::nullopt) << "not told yet";

    sim.deliver(identity_message("TT:ATCCOM.AC_MODEL_B738.0.text", "Boeing 737-800 Asobo"));
    sim.deliver(data_message(kReference));
    EXPECT_EQ(pass().identity, (AircraftIdentity{"B738", "Boeing 737-800 Asobo"}));

    // Both messages are read in one pass, the short one last, so it would replace the A320 if it
    // were taken.
    sim.deliver(identity_message("A320", "Airbus A320neo"));
    sim.deliver(text_data_message(kMsfsIdentityRequestId, kMsfsIdentityDefinitionId, {"C172"}));
    const SimReading changed = pass();
    EXPECT_EQ(changed.identity, (AircraftIdentity{"A320", "Airbus A320neo"}))
        << "a change of aircraft is taken; a message too short for both texts is dropped";

    sim.deliver(message_of_kind(sc::kRecvQuit));
    const SimReading gone = pass();
    EXPECT_FALSE(gone.connected);
    EXPECT_EQ(gone.identity, std::nullopt);

    // The next connection's data comes before its identity: the old aircraft is not assumed.
    for (int i = 0; i < 25 && sim.open_handles.empty(); ++i) pass();
    // The loop above passes time until the last attempt is more than 2.0 s old and a poll opens
    // again; 25 passes are its cap. The new connection then needs its own open message before it
    // registers.
    sim.deliver(message_of_kind(sc::kRecvOpen));
    sim.deliver(data_message(kReference));
    const SimReading again = pass();
    EXPECT_TRUE(again.connected);
    EXPECT_EQ(again.identity, std::nullopt);
}

}  // namespace
}  // namespace quilmora::msfs_test
