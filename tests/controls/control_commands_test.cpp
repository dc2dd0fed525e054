#include "controls/control_commands.h"

#include <gtest/gtest.h>

#include "controls/control_fakes.h"

namespace quilmora {
namespace {

using Json = nlohmann::json;

struct Table {
    testing::FakeGrabber* keys = new testing::FakeGrabber;
    testing::FakeButtons* buttons = new testing::FakeButtons;
    std::shared_ptr<testing::RecordingSink> sink = std::make_shared<testing::RecordingSink>();
    CommandTable table;
    Table() {
        add_control_commands(
            table, std::make_shared<ControlBindings>(std::unique_ptr<KeyGrabber>(keys),
                                                     std::unique_ptr<ButtonSource>(buttons), sink));
    }
};

Json settings(Json bindings) {
    return {{"keys", true}, {"buttons", true}, {"bindings", std::move(bindings)}};
}

TEST(ControlCommands, SetControlsGrabsAndAnswersWhatTookEffect) {
    Table t;
    const auto reply = t.table.call(
        "set_controls",
        settings({{"tick-item",
                   {{"key", "<Ctrl><Alt>k"}, {"button", {{"device", "Yoke"}, {"button", 0}}}}},
                  {"next-item", {{"key", nullptr}, {"button", nullptr}}}}));
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["keys"]["active"], true);
    EXPECT_EQ(reply.value()["buttons"]["active"], true);
    EXPECT_TRUE(t.keys->grabbed.contains("<Ctrl><Alt>k"));
    t.buttons->press("Yoke", 0);
    EXPECT_EQ(t.sink->events.back().second, (nlohmann::ordered_json{{"action", "tick-item"}}));
}

TEST(ControlCommands, BadArgumentsAreRefusedAndChangeNothing) {
    const struct {
        const char* name;
        const char* command;
        Json args;
        const char* error;
    } cases[] = {
        {"bare key", "set_controls", settings({{"tick-item", {{"key", "space"}}}}),
         "key combination"},
        {"unknown modifier", "set_controls", settings({{"tick-item", {{"key", "<Hyper>a"}}}}),
         "key combination"},
        {"unknown key", "set_controls", settings({{"tick-item", {{"key", "<Alt>Banana"}}}}),
         "key combination"},
        {"empty after modifiers", "set_controls", settings({{"tick-item", {{"key", "<Alt>"}}}}),
         "key combination"},
        {"key not a string", "set_controls", settings({{"tick-item", {{"key", 7}}}}),
         "key combination"},
        {"negative button", "set_controls",
         settings({{"tick-item", {{"button", {{"device", "Yoke"}, {"button", -1}}}}}}), "button"},
        {"button without device", "set_controls",
         settings({{"tick-item", {{"button", {{"button", 2}}}}}}), "button"},
        {"unknown action", "set_controls", settings({{"eject", Json::object()}}), "eject"},
        {"keys missing", "set_controls", {{"buttons", true}, {"bindings", Json::object()}}, "keys"},
        {"bindings not an object",
         "set_controls",
         {{"keys", true}, {"buttons", true}, {"bindings", Json::array()}},
         "bindings"},
        {"capture without action", "start_control_capture", Json::object(), "action"},
        {"capture of unknown action", "start_control_capture", {{"action", "eject"}}, "eject"},
    };
    for (const auto& c : cases) {
        Table t;
        const auto reply = t.table.call(c.command, c.args);
        EXPECT_FALSE(reply.ok()) << c.name;
        EXPECT_NE(reply.error().find(c.error), std::string::npos)
            << c.name << ": " << reply.error();
        EXPECT_TRUE(t.keys->grabbed.empty()) << c.name;
        EXPECT_FALSE(t.buttons->running()) << c.name;
    }
}

TEST(ControlCommands, OnlyTheMainScreenMayChangeThem) {
    Table t;
    for (auto name : {"set_controls", "start_control_capture", "stop_control_capture"}) {
        const auto refused = t.table.call(CallerRole::second_screen, name, Json::object());
        EXPECT_NE(refused.error().find("not for a second screen"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace quilmora
