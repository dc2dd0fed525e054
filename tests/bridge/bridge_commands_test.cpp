#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bridge_message.h"
#include "bridge/core_commands.h"
#include "bridge/facility_commands.h"
#include "bridge/storage_commands.h"

namespace quilmora {
namespace {

using nlohmann::json;

// Records what reached the desktop, so a refused call can be seen to change nothing.
class RecordingFacilities final : public HostFacilities {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::string> stored;
    std::optional<std::string> write_error;  // what every write fails with, when set

    void set_always_on_top(bool value) override {
        calls.push_back("always_on_top " + std::to_string(value));
    }
    Status open_url(const std::string& url) override {
        calls.push_back("open " + url);
        return succeeded();
    }
    void log(LogLevel, const std::string& message, const std::string& location) override {
        calls.push_back("log " + message + " @" + location);
    }
    std::optional<std::string> read_stored(const std::string& key) override {
        const auto found = stored.find(key);
        return found == stored.end() ? std::nullopt : std::optional(found->second);
    }
    Status write_stored(const std::string& key, const std::string& text) override {
        if (write_error) return Status::failure(*write_error);
        calls.push_back("write " + key + " " + text);
        stored[key] = text;
        return succeeded();
    }
    Result<std::filesystem::path> set_aside_stored(const std::string& key,
                                                   const std::string& text) override {
        calls.push_back("set aside " + key + " " + text);
        return Result<std::filesystem::path>::success("/data/checklist.json.bad-1");
    }
    Status restart() override {
        calls.push_back("restart");
        return succeeded();
    }
    void main_view_shown() override { calls.push_back("shown"); }
    void set_see_through(bool value) override {
        calls.push_back("see_through " + std::to_string(value));
    }
    void set_dark_preference(bool value) override {
        calls.push_back("dark " + std::to_string(value));
    }
};

class RecordingEvents final : public EventSink {
public:
    std::vector<std::string> received;
    void publish(std::string_view event, const nlohmann::ordered_json& payload) override {
        received.push_back(std::string(event) + " " + payload.dump());
    }
};

struct Bridge {
    std::shared_ptr<SimControl> control = std::make_shared<SimControl>();
    RecordingFacilities facilities;
    std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
    CommandTable table;

    Bridge() {
        add_core_commands(table, control, true);
        add_facility_commands(table, facilities, "0.2.2", events);
    }
};

TEST(BridgeCommands, AcceptsEachCommandWithGoodArguments) {
    const struct {
        const char* command;
        json args;
        json answer;
        const char* effect;  // what reaches the desktop; empty for core commands
    } cases[] = {
        {"set_sim_source", {{"source", "xplane"}}, nullptr, ""},
        {"watch_state",
         {{"variables", {{"altitude.msl", {1000, 2500.5}}, {"gear.down", json::array()}}}},
         nullptr,
         ""},
        {"watch_variables",
         {{"variables", {{{"key", "fuel.left"}, {"xplane", "sim/fuel[0]"}}}}},
         nullptr,
         ""},
        {"updates_enabled", json::object(), true, ""},
        {"set_always_on_top", {{"value", false}}, nullptr, "always_on_top 0"},
        {"app_version", json::object(), "0.2.2", ""},
        {"main_view_shown", json::object(), nullptr, "shown"},
        {"set_see_through", {{"value", true}}, nullptr, "see_through 1"},
        {"set_dark_preference", {{"value", false}}, nullptr, "dark 0"},
        {"log",
         {{"level", "warn"}, {"message", "[update] x"}, {"location", "update.ts:3"}},
         nullptr,
         "log [update] x @update.ts:3"},
        {"log", {{"level", "error"}, {"message", "m"}}, nullptr, "log m @"},
        {"open_url",
         {{"url", "https://example.org/a?b=c"}},
         nullptr,
         "open https://example.org/a?b=c"},
        {"open_url",
         {{"url", "mailto:pilot@example.org"}},
         nullptr,
         "open mailto:pilot@example.org"},
        {"open_url", {{"url", "tel:+33123456789"}}, nullptr, "open tel:+33123456789"},
        {"open_url", {{"url", "HTTP://example.org"}}, nullptr, "open HTTP://example.org"},
        {"restart", json::object(), nullptr, "restart"},
        {"storage_write",
         {{"key", "fdc:theme"}, {"text", "{\"theme\":\"day\"}"}},
         nullptr,
         "write fdc:theme {\"theme\":\"day\"}"},
        {"storage_set_aside",
         {{"key", "fdc:checklist"}, {"text", "{\"label\":5}"}},
         {{"copy", "/data/checklist.json.bad-1"}},
         "set aside fdc:checklist {\"label\":5}"},
    };
    for (const auto& c : cases) {
        Bridge bridge;
        const auto reply = bridge.table.call(c.command, c.args);
        EXPECT_TRUE(reply.ok()) << c.command << ": " << reply.error();
        EXPECT_EQ(reply.value(), c.answer) << c.command;
        const std::vector<std::string> expected = std::string(c.effect).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.effect};
        EXPECT_EQ(bridge.facilities.calls, expected) << c.command;
    }
}

TEST(BridgeCommands, RefusesMissingAndIllTypedArgumentsWithoutActing) {
    const struct {
        const char* name;
        const char* command;
        json args;
    } cases[] = {
        {"source missing", "set_sim_source", json::object()},
        {"source a number", "set_sim_source", {{"source", 3}}},
        {"variables missing", "watch_state", json::object()},
        {"variables a list", "watch_state", {{"variables", json::array()}}},
        {"thresholds a number", "watch_state", {{"variables", {{"speed.ias", 80}}}}},
        {"threshold a string", "watch_state", {{"variables", {{"speed.ias", {"80"}}}}}},
        {"value missing", "set_always_on_top", json::object()},
        {"value a string", "set_always_on_top", {{"value", "true"}}},
        {"value a number", "set_always_on_top", {{"value", 1}}},
        {"see-through a string", "set_see_through", {{"value", "yes"}}},
        {"dark preference missing", "set_dark_preference", json::object()},
        {"level missing", "log", {{"message", "m"}}},
        {"level unknown", "log", {{"level", "fatal"}, {"message", "m"}}},
        {"message missing", "log", {{"level", "info"}}},
        {"message a number", "log", {{"level", "info"}, {"message", 1}}},
        {"location a number", "log", {{"level", "info"}, {"message", "m"}, {"location", 7}}},
        {"url missing", "open_url", json::object()},
        {"url an object", "open_url", {{"url", json::object()}}},
        {"url a file", "open_url", {{"url", "file:///etc/passwd"}}},
        {"url javascript", "open_url", {{"url", "javascript:alert(1)"}}},
        {"url relative", "open_url", {{"url", "/index.html"}}},
        {"url scheme only", "open_url", {{"url", "https:"}}},
        {"url with a space", "open_url", {{"url", "https://a.org/ --x"}}},
        {"url with a newline", "open_url", {{"url", "https://a.org/\n"}}},
        {"key missing", "storage_write", {{"text", "{}"}}},
        {"key unknown", "storage_write", {{"key", "fdc:other"}, {"text", "{}"}}},
        {"key a path", "storage_write", {{"key", "../settings.json"}, {"text", "{}"}}},
        {"text missing", "storage_write", {{"key", "fdc:theme"}}},
        {"text an object", "storage_write", {{"key", "fdc:theme"}, {"text", json::object()}}},
        {"set-aside key unknown", "storage_set_aside", {{"key", "notes"}, {"text", "{}"}}},
        {"set-aside text missing", "storage_set_aside", {{"key", "fdc:checklist"}}},
        {"base of a screen's own document",
         "storage_write",
         {{"key", "fdc:theme"}, {"text", "{}"}, {"base", "{}"}}},
        {"base not text", "storage_write", {{"key", "fdc:checklist"}, {"text", "{}"}, {"base", 1}}},
        {"base not JSON",
         "storage_write",
         {{"key", "fdc:checklist"}, {"text", "{}"}, {"base", "{"}}},
        {"arguments an array", "set_always_on_top", json::array({true})},
        {"unknown command", "plugin:updater|check", json::object()},
        {"near name", "setAlwaysOnTop", {{"value", true}}},
    };
    for (const auto& c : cases) {
        Bridge bridge;
        bridge.control->select(SimSource::msfs);
        const auto reply = bridge.table.call(c.command, c.args);
        EXPECT_FALSE(reply.ok()) << c.name;
        EXPECT_FALSE(reply.error().empty()) << c.name;
        EXPECT_TRUE(bridge.facilities.calls.empty()) << c.name;
        EXPECT_EQ(bridge.control->selected(), SimSource::msfs) << c.name;
    }
}

TEST(BridgeCommands, WatchVariablesReplacesTheWatchedSet) {
    Bridge bridge;
    const auto first = bridge.control->watched();
    EXPECT_TRUE(first->empty());
    const auto reply = bridge.table.call("watch_variables", json::parse(R"({"variables":[
            {"key":"fuel.left","xplane":"sim/flightmodel/weight/m_fuel[0]","msfs":"FUEL LEFT|kg"},
            {"key":"apu","msfs":"L:APU_ON"}]})"));
    ASSERT_TRUE(reply.ok()) << reply.error();
    const WatchedVariables expected = {
        {"fuel.left", "sim/flightmodel/weight/m_fuel[0]", "FUEL LEFT|kg"},
        {"apu", std::nullopt, "L:APU_ON"},
    };
    EXPECT_EQ(*bridge.control->watched(), expected);
    EXPECT_NE(bridge.control->watched(), first) << "a new set is a new pointer";

    ASSERT_TRUE(bridge.table.call("watch_variables", {{"variables", json::array()}}).ok());
    EXPECT_TRUE(bridge.control->watched()->empty());
}

// The page is told which entry is wrong and why; the set watched before stays as it was.
TEST(BridgeCommands, WatchVariablesRefusesTheWholeSetForOneBadEntry) {
    const json good = {{"key", "good"}, {"xplane", "sim/a"}};
    const auto with_entry = [&](json entry) {
        return json{{"variables", json::array({good, std::move(entry)})}};
    };
    const std::string over_xplane(400, 'a');
    const std::string over_msfs(256, 'A');
    json too_many = {{"variables", json::array()}};
    for (int i = 0; i <= 1000; ++i) {
        too_many["variables"].push_back({{"key", "v" + std::to_string(i)}, {"msfs", "A"}});
    }
    const struct {
        const char* name;
        json args;
        std::string reason;
    } cases[] = {
        {"no variables", json::object(), R"("variables" must be a list)"},
        {"variables an object", {{"variables", good}}, R"("variables" must be a list)"},
        {"more than 1000", too_many, "more than 1000 variables"},
        {"entry a string", with_entry("fuel"), "variable 2 is not an object"},
        {"key missing", with_entry({{"xplane", "sim/b"}}), R"(variable 2: "key" must be a string)"},
        {"key a number", with_entry({{"key", 7}, {"xplane", "sim/b"}}),
         R"(variable 2: "key" must be a string)"},
        {"key empty", with_entry({{"key", ""}, {"xplane", "sim/b"}}),
         "variable 2: the key must be 1 to 64 letters"},
        {"key of 65", with_entry({{"key", std::string(65, 'k')}, {"xplane", "sim/b"}}),
         "variable 2: the key must be 1 to 64 letters"},
        {"key with a space", with_entry({{"key", "fuel left"}, {"xplane", "sim/b"}}),
         "variable 2: the key must be 1 to 64 letters"},
        {"key with a slash", with_entry({{"key", "fuel/left"}, {"xplane", "sim/b"}}),
         "variable 2: the key must be 1 to 64 letters"},
        {"key not ASCII", with_entry({{"key", "carburantÃ©"}, {"xplane", "sim/b"}}),
         "variable 2: the key must be 1 to 64 letters"},
        {"standard key", with_entry({{"key", "gear.down"}, {"xplane", "sim/b"}}),
         R"(variable 2 ("gear.down"): the key is a standard variable's)"},
        {"duplicate key", with_entry({{"key", "good"}, {"msfs", "B"}}),
         R"(variable 2 ("good"): the key is given twice)"},
        {"no address", with_entry({{"key", "b"}}),
         R"(variable 2 ("b"): neither "xplane" nor "msfs" is given)"},
        {"xplane null", with_entry({{"key", "b"}, {"xplane", nullptr}, {"msfs", "B"}}),
         R"(variable 2 ("b"): "xplane" must be a string)"},
        {"msfs a number", with_entry({{"key", "b"}, {"msfs", 3}}),
         R"(variable 2 ("b"): "msfs" must be a string)"},
        {"xplane empty", with_entry({{"key", "b"}, {"xplane", ""}}),
         R"(variable 2 ("b"): the X-Plane address must be 1 to 399 printable ASCII characters)"},
        {"xplane of 400", with_entry({{"key", "b"}, {"xplane", over_xplane}}),
         "the X-Plane address must be"},
        {"xplane with a tab", with_entry({{"key", "b"}, {"xplane", "sim/	b"}}),
         "the X-Plane address must be"},
        {"xplane not ASCII", with_entry({{"key", "b"}, {"xplane", "sim/Ã©"}}),
         "the X-Plane address must be"},
        {"xplane bad beside a good msfs", with_entry({{"key", "b"}, {"xplane", ""}, {"msfs", "B"}}),
         "the X-Plane address must be"},
        {"msfs empty", with_entry({{"key", "b"}, {"msfs", ""}}),
         R"(variable 2 ("b"): the MSFS address must be 1 to 255 bytes)"},
        {"msfs of 256", with_entry({{"key", "b"}, {"msfs", over_msfs}}),
         "the MSFS address must be 1 to 255 bytes"},
    };
    for (const auto& c : cases) {
        Bridge bridge;
        bridge.control->set_watched({{"before", "sim/before", std::nullopt}});
        const auto before = bridge.control->watched();
        const auto reply = bridge.table.call("watch_variables", c.args);
        ASSERT_FALSE(reply.ok()) << c.name;
        EXPECT_TRUE(reply.error().starts_with("watch_variables: ")) << reply.error();
        EXPECT_NE(reply.error().find(c.reason), std::string::npos)
            << c.name << ": " << reply.error();
        EXPECT_EQ(bridge.control->watched(), before) << c.name;
    }
    // The limits themselves are accepted.
    Bridge bridge;
    too_many["variables"].erase(1000);
    too_many["variables"][0] = {{"key", std::string(64, 'k')},
                                {"xplane", std::string(399, '~')},
                                {"msfs", over_msfs.substr(1)}};
    EXPECT_TRUE(bridge.table.call("watch_variables", too_many).ok());
    EXPECT_EQ(bridge.control->watched()->size(), 1000u);
}

TEST(BridgeCommands, MergesEachScreensWriteOfTheSharedDocumentAndTellsEveryPage) {
    Bridge bridge;
    bridge.facilities.stored["fdc:checklist"] = R"({"manualChecks":{"b":1}})";
    EXPECT_EQ(bridge.table.call("shared_documents", json::object()).value(),
              (json{{"fdc:checklist", R"({"manualChecks":{"b":1}})"}}));

    // The merged text reaches every page, the writer's too, once: in the event. The answer names
    // the revision the event carries, and every write of the document makes the next one.
    const struct {
        json args;
        std::string stored;
        const char* told;  // nullptr when no page is told
    } writes[] = {
        {{{"key", "fdc:checklist"},
          {"text", R"({"manualChecks":{"a":1}})"},
          {"base", R"({"manualChecks":{}})"}},
         R"({"manualChecks":{"a":1,"b":1}})",
         R"({"key":"fdc:checklist","text":"{\"manualChecks\":{\"a\":1,\"b\":1}}","revision":1})"},
        {{{"key", "fdc:checklist"}, {"text", R"({"manualChecks":{}})"}},
         R"({"manualChecks":{}})",
         nullptr},
        {{{"key", "fdc:checklist"}, {"text", R"({"selectedPhaseId":"taxi"})"}, {"base", ""}},
         R"({"manualChecks":{},"selectedPhaseId":"taxi"})",
         R"({"key":"fdc:checklist","text":"{\"manualChecks\":{},\"selectedPhaseId\":\"taxi\"}","revision":3})"},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.args.dump());
        bridge.events->received.clear();
        const auto reply = bridge.table.call("storage_write", write.args);
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(bridge.facilities.stored["fdc:checklist"], write.stored);
        if (!write.told) {
            EXPECT_EQ(reply.value(), nullptr);
            EXPECT_TRUE(bridge.events->received.empty());
            continue;
        }
        const auto told = json::parse(write.told);
        EXPECT_EQ(reply.value(), (json{{"revision", told["revision"]}}));
        EXPECT_EQ(bridge.events->received,
                  (std::vector<std::string>{"document-changed " +
                                            nlohmann::ordered_json::parse(write.told).dump()}));
    }
}

// The text is read once, at the door: what would be set aside at the next start is not written.
TEST(BridgeCommands, RefusesDocumentsOfTheWrongShapeBeforeWritingThem) {
    const struct {
        const char* key;
        std::string text;
        const char* base;  // nullptr for a write without a base
    } refused[] = {
        {"fdc:theme", "{\"theme\":", nullptr},
        {"fdc:theme", "[]", nullptr},
        {"fdc:theme", "{\"theme\":5}", nullptr},
        {"fdc:settings", "{\"volume\":\"loud\"}", nullptr},
        {"fdc:settings", "{\"controls\":true}", nullptr},
        {"fdc:settings", "{\"autoAdvance\":1}", nullptr},
        {"fdc:settings", "{\"textSize\":\"large\"}", nullptr},
        {"fdc:checklist", "{\"customAircraft\":{}}", nullptr},
        {"fdc:theme", std::string("{\"theme\":\"day\"}\0garbage", 23), nullptr},
        // What the merge makes is checked too.
        {"fdc:checklist", "{\"hiddenDefaults\":7}", ""},
        {"fdc:checklist", "[1]", "{}"},
        {"fdc:checklist", "", ""},
    };
    for (const auto& c : refused) {
        Bridge bridge;
        json args{{"key", c.key}, {"text", c.text}};
        if (c.base) args["base"] = c.base;
        const auto reply = bridge.table.call("storage_write", args);
        EXPECT_FALSE(reply.ok()) << args.dump();
        EXPECT_NE(reply.error().find("cannot be saved now"), std::string::npos) << reply.error();
        EXPECT_TRUE(bridge.facilities.calls.empty()) << args.dump();
        EXPECT_TRUE(bridge.events->received.empty()) << args.dump();
    }
    // What the interface writes is accepted.
    Bridge bridge;
    const std::string settings =
        R"({"locale":"en","volume":0.8,"controls":{"keys":false},"autoAdvance":true,"textSize":110})";
    EXPECT_TRUE(
        bridge.table.call("storage_write", {{"key", "fdc:settings"}, {"text", settings}}).ok());
    EXPECT_EQ(bridge.facilities.stored["fdc:settings"], settings);
}

TEST(BridgeCommands, AFailedWriteIsRefusedWithoutNamingTheDataFolder) {
    Bridge bridge;
    bridge.facilities.write_error = "cannot create /home/pilot/.local/share/x: Read-only";
    for (const json& args : {json{{"key", "fdc:settings"}, {"text", "{}"}},
                             json{{"key", "fdc:checklist"}, {"text", "{}"}, {"base", "{}"}}}) {
        const auto reply = bridge.table.call("storage_write", args);
        EXPECT_FALSE(reply.ok()) << args;
        EXPECT_EQ(reply.error().find('/'), std::string::npos) << reply.error();
        EXPECT_NE(reply.error().find("cannot be saved now"), std::string::npos) << reply.error();
    }
    EXPECT_TRUE(bridge.events->received.empty());
}

TEST(BridgeCommands, HandsAServedMainWindowEveryDocumentAndTheCopiesMadeAtStart) {
    Bridge bridge;
    add_window_documents_command(bridge.table, bridge.facilities,
                                 {{"fdc:theme", "/data/theme.json.bad-1", "not JSON"}});
    bridge.facilities.stored = {{"fdc:checklist", "{}"}, {"fdc:settings", R"({"volume":1})"}};
    const auto reply = bridge.table.call("stored_documents", json::object());
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(json::parse(reply.value().dump()), json::parse(R"({
        "documents": {"fdc:checklist": "{}", "fdc:settings": "{\"volume\":1}"},
        "setAside": [{"key": "fdc:theme", "copy": "/data/theme.json.bad-1"}]})"));
    // Its answer names folders of this computer: the pilot's own window alone may ask.
    EXPECT_FALSE(
        bridge.table.call(CallerRole::second_screen, "stored_documents", json::object()).ok());
}

TEST(BridgeCommands, BlockingCommandsRunOnTheBackgroundQueue) {
    Bridge bridge;
    for (const char* command : {"storage_write", "shared_documents", "restart"}) {
        EXPECT_EQ(bridge.table.thread_of(command), CommandThread::background) << command;
    }
    for (const char* command : {"set_sim_source", "updates_enabled", "set_always_on_top",
                                "app_version", "log", "open_url"}) {
        EXPECT_EQ(bridge.table.thread_of(command), CommandThread::caller) << command;
    }
}

TEST(BridgeMessage, ReadsCallsAndRefusesEverythingElse) {
    const struct {
        const char* text;
        const char* command;  // nullptr when refused
    } cases[] = {
        {R"({"cmd":"app_version","args":{}})", "app_version"},
        {R"({"cmd":"app_version"})", "app_version"},
        {R"({"cmd":"app_version","args":null})", "app_version"},
        {R"("app_version")", nullptr},
        {R"({"args":{}})", nullptr},
        {R"({"cmd":5})", nullptr},
        {"null", nullptr},
        {"{", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_bridge_message(c.text);
        const auto* request = std::get_if<BridgeRequest>(&parsed);
        if (!c.command) {
            EXPECT_EQ(request, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(request, nullptr) << c.text;
        EXPECT_EQ(request->command, c.command);
        EXPECT_TRUE(request->args.is_object()) << c.text;
    }
}

TEST(BridgeMessage, RefusesDeepNestingAndNulBytesWithAReason) {
    const std::string deep =
        R"({"cmd":"log","args":)" + std::string(50'000, '[') + std::string(50'000, ']') + "}";
    const std::string with_nul = std::string(R"({"cmd":"app_version"})") + '\0' + "x";
    for (const auto& text : {deep, with_nul}) {
        const auto parsed = parse_bridge_message(text);
        const auto* refusal = std::get_if<std::string>(&parsed);
        EXPECT_TRUE(refusal && refusal->starts_with("a call is refused: it ")) << text.size();
    }
}

TEST(BridgeMessage, ArgumentsThatAreNoObjectReachTheTableAndAreRefused) {
    Bridge bridge;
    const auto request = std::get<BridgeRequest>(
        parse_bridge_message(R"({"cmd":"set_sim_source","args":"xplane"})"));
    EXPECT_FALSE(bridge.table.call(request.command, request.args).ok());
}

TEST(BridgeCommands, AHandlerThatThrowsIsStillAnswered) {
    CommandTable table;
    table.add("storage_write",
              [](const json&) -> CommandReply { throw std::runtime_error("disk gone"); });
    const auto reply = table.call("storage_write", json::object());
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "storage_write failed: disk gone");
}

}  // namespace
}  // namespace quilmora
