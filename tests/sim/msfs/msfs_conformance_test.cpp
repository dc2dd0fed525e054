/*
 * Checks that the provider's wire client sends the same bytes as node-simconnect for the same
 * calls. One fake server takes three connections in turn: the node child process, the provider
 * with its wire client, and a bare wire client for the clear. The server records what each one
 * sent, and expect_same_fields compares the records pair by pair, using the layout that body_of
 * gives for the type. The order of connections matters, because messages_of is asked for them by
 * number.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "fake_simconnect_server.h"
#include "sim/msfs/msfs_data.h"
#include "sim/msfs/msfs_provider.h"
#include "sim/msfs/wire_client.h"
#include "support/child_process.h"
#include "support/fake_clock.h"

namespace quilmora {
namespace {

using namespace std::chrono_literals;
using testing::ClientMessage;
using testing::FakeSimConnectServer;

// Where each field of the three messages lies. The header's fourth word, the send id, is left
// out: each client numbers its messages its own way (node-simconnect from 0, ours from 1).
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

const std::vector<Field> kHeader{{"size", 0, 4}, {"protocol", 4, 4}, {"type", 8, 4}};

// Offsets count from the start of the message, so a body begins at 16, after the four header
// words. The last field must end where the message ends, since expect_same_fields checks that: a
// definition is 540 + 4 = 544 bytes long. An unlisted type gives an empty list, which the caller
// reports as a failure.
const std::vector<Field>& body_of(std::uint32_t type) {
    static const std::vector<Field> open{
        {"application name", 16, 256}, {"reserved word", 272, 4}, {"protocol tag", 276, 4},
        {"version major", 280, 4},     {"version minor", 284, 4}, {"build major", 288, 4},
        {"build minor", 292, 4},
    };
    static const std::vector<Field> definition{
        {"definition id", 16, 4}, {"variable", 20, 256}, {"unit", 276, 256},
        {"data type", 532, 4},    {"epsilon", 536, 4},   {"datum id", 540, 4},
    };
    static const std::vector<Field> request{
        {"request id", 16, 4}, {"definition id", 20, 4}, {"object id", 24, 4}, {"period", 28, 4},
        {"flags", 32, 4},      {"origin", 36, 4},        {"interval", 40, 4},  {"limit", 44, 4},
    };
    static const std::vector<Field> state_request{{"request id", 16, 4}, {"state", 20, 256}};
    static const std::vector<Field> clear{{"definition id", 16, 4}};
    static const std::vector<Field> none;
    switch (type) {
        case 0x01:
            return open;
        case 0x0C:
            return definition;
        case 0x0D:
            return clear;
        case 0x0E:
            return request;
        case 0x35:
            return state_request;
        default:
            return none;
    }
}

// Bytes are printed without leading zeros but each after a space, so 0C 00 00 00 becomes c 0 0 0
// and different fields never print alike. A message that ends inside the field is marked as cut
// instead of being read past its end.
std::string hex(const ClientMessage& message, const Field& field) {
    std::ostringstream text;
    text << std::hex;
    for (std::size_t i = field.offset; i < field.offset + field.size; ++i) {
        if (i >= message.bytes.size()) return text.str() + " (cut)";
        text << ' ' << std::to_integer<int>(message.bytes[i]);
    }
    return text.str();
}

// Field by field, so a difference names what differs.
void expect_same_fields(const ClientMessage& theirs, const ClientMessage& ours, std::size_t index) {
    // A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
    // pair.
    ASSERT_EQ(theirs.type, ours.type) << "message " << index;
    std::vector<Field> fields = kHeader;
    const auto& body = body_of(theirs.type);
    ASSERT_FALSE(body.empty()) << "message " << index << " of an unexpected type " << theirs.type;
    fields.insert(fields.end(), body.begin(), body.end());
    EXPECT_EQ(body.back().offset + body.back().size, theirs.size)
        << "the layout covers message " << index;
    for (const Field& field : fields) {
        EXPECT_EQ(hex(theirs, field), hex(ours, field))
            << "message " << index << " (type " << theirs.type << "), field " << field.name;
    }
}

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// The limit is real time on the steady clock, not the fake clock. The between function runs on the
// calling thread after each failed check, so a test can poll its client while it waits.
bool wait_for(
    const std::function<bool()>& done, std::chrono::seconds limit,
    const std::function<void()>& between = [] {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        between();
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// The open, the definitions, the data request, the identity's two texts and its request, and
// the first liveness request.
constexpr std::size_t kRegistration = 1 + kMsfsVariables.size() + 1 + 3 + 1;

// node-simconnect connects to our fake simulator, makes the calls our provider makes, and reads
// one data message; then our wire client makes them. Both clients' bytes must agree.
TEST(MsfsConformance, OurBytesMatchNodeSimconnectsForTheSameCalls) {
    const std::string node = find_on_path("node");
    ASSERT_FALSE(node.empty()) << "node is not on PATH";
    ASSERT_TRUE(std::filesystem::exists(QUILMORA_UI_DIR "/node_modules/node-simconnect"))
        << "run npm ci in ui/ first";

    FakeSimConnectServer server;
    std::vector<std::string> argv{node, QUILMORA_CONFORMANCE_SCRIPT, std::to_string(server.port())};
    // The script gets name and unit in pairs after the port, taken from the table itself, so the
    // two clients cannot drift apart in what they define.
    for (const MsfsVariable& variable : kMsfsVariables) {
        argv.emplace_back(variable.name);
        argv.emplace_back(variable.unit);
    }
    testing::ChildProcess client(argv);
    // With 17 variables the registration is 1 + 17 + 1 + 3 + 1 = 23 messages; the clear is the
    // 24th and so lies at index 23.
    ASSERT_TRUE(wait_for([&] { return server.messages_of(1).size() == kRegistration + 1; }, 30s))
        << "node-simconnect registered over the fake server and cleared definition 1";

    // Our server's data message, read back by their client.
    ASSERT_TRUE(server.send_data({1.0, 15.0, 0, 0, 0, 0, 0, 0, 2500.5}));
    // Nine values were given and the other eight of the array are zero. The client prints whole
    // numbers without a decimal point, so 15.0 comes back as 15.
    EXPECT_EQ(client.read_line(30s), "[1,15,0,0,0,0,0,0,2500.5,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(client.wait(30s), 0);

    testing::FakeClock clock;
    simconnect::WireClient wire("127.0.0.1", server.port());
    MsfsProvider provider(clock, wire);
    provider.connect();
    // Polling between the checks carries the registration forward. The fake clock stands still, so
    // no second liveness request falls due and the count can be exact.
    ASSERT_TRUE(wait_for([&] { return server.messages_of(2).size() == kRegistration; }, 10s,
                         [&] { provider.poll(); }));

    const auto theirs = server.messages_of(1);
    const auto ours = server.messages_of(2);
    for (std::size_t i = 0; i < kRegistration; ++i) expect_same_fields(theirs[i], ours[i], i);

    // The clear, which the provider sends only when the watched set changes, made directly.
    simconnect::WireClient clearing("127.0.0.1", server.port());
    simconnect::Handle handle = nullptr;
    ASSERT_EQ(clearing.open(&handle, "Quilmora", nullptr, 0, nullptr, 0), simconnect::kOk);
    ASSERT_EQ(clearing.clear_data_definition(handle, 1), simconnect::kOk);
    // Two messages are due, the open at index 0 and the clear at index 1. Dispatch is called to
    // let the client work on its connection; what it returns is ignored.
    ASSERT_TRUE(wait_for([&] { return server.messages_of(3).size() == 2; }, 10s,
                         [&] {
                             const std::byte* message = nullptr;
                             std::uint32_t size = 0;
                             clearing.get_next_dispatch(handle, &message, &size);
                         }));
    expect_same_fields(theirs[kRegistration], server.messages_of(3)[1], kRegistration);
}

}  // namespace
}  // namespace quilmora
