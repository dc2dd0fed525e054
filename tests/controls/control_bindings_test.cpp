/*
 * Tests how ControlBindings turns key grabs and controller buttons into published events, with
 * fakes for both devices and a recording sink. A call to apply() replaces the previous settings,
 * updates the grabs, starts or stops the button source and returns a report on the keys. After
 * start_capture() the next button press is announced as control-captured instead of acting, which
 * ends the capture. It also ends through stop_capture(), or with control-capture-failed when no
 * controller is connected.
 */
#include "controls/control_bindings.h"

#include <gtest/gtest.h>

#include "controls/control_fakes.h"

namespace quilmora {
namespace {

using testing::FakeButtons;
using testing::FakeGrabber;
using testing::RecordingSink;
using OrderedJson = nlohmann::ordered_json;
using EventList = std::vector<std::pair<std::string, OrderedJson>>;

struct Controls {
    // These raw pointers watch fakes that bindings owns through its unique_ptrs, so they hold only
    // while bindings lives. They stand above it because its initialiser reads them.
    FakeGrabber* keys = new FakeGrabber;
    FakeButtons* buttons = new FakeButtons;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ControlBindings bindings{std::unique_ptr<KeyGrabber>(keys),
                             std::unique_ptr<ButtonSource>(buttons), sink};

    EventList& events() { return sink->events; }
};

// Both actions get a key and a button whatever the flags say; the flags only choose which kind is
// switched on.
ControlSettings settings_with(bool keys, bool buttons) {
    ControlSettings settings{keys, buttons, {}};
    settings.bindings[ControlAction::tick_item] = {"<Control><Alt>space", ButtonPress{"Yoke", 3}};
    settings.bindings[ControlAction::next_phase] = {"<Control><Alt>Right", ButtonPress{"Yoke", 4}};
    return settings;
}

const OrderedJson kTick = {{"action", "tick-item"}};
const OrderedJson kNextPhase = {{"action", "next-phase"}};

TEST(ControlBindings, GrabbedKeyPublishesItsAction) {
    Controls controls;
    const auto answer = controls.bindings.apply(settings_with(true, false));
    EXPECT_EQ(answer["keys"],
              (OrderedJson{
                  {"active", true}, {"unavailable", nullptr}, {"refused", OrderedJson::array()}}));
    controls.keys->press("<Control><Alt>Right");
    ASSERT_EQ(controls.events().size(), 1u);
    EXPECT_EQ(controls.events()[0], std::make_pair(std::string("control-action"), kNextPhase));
}

TEST(ControlBindings, SessionThatCannotGrabSaysWhyAndGrabsNothing) {
    Controls controls;
    // The grabber's own reason is expected unchanged under "unavailable" in the answer.
    controls.keys->refusal = "not-x11";
    const auto answer = controls.bindings.apply(settings_with(true, false));
    EXPECT_EQ(answer["keys"], (OrderedJson{{"active", false},
                                           {"unavailable", "not-x11"},
                                           {"refused", OrderedJson::array()}}));
    EXPECT_TRUE(controls.keys->grabbed.empty());
}

TEST(ControlBindings, KeyTakenByAnotherProgramIsReportedOthersStillWork) {
    Controls controls;
    controls.keys->taken = {"<Control><Alt>space"};
    const auto answer = controls.bindings.apply(settings_with(true, false));
    EXPECT_EQ(answer["keys"]["refused"], OrderedJson::array({"<Control><Alt>space"}));
    EXPECT_EQ(answer["keys"]["active"], true);
    // Two keys were asked for and one is taken, which leaves one grab and still counts as active.
    EXPECT_EQ(controls.keys->grabbed.size(), 1u);
}

TEST(ControlBindings, TurningKeysOffOrRebindingReleasesTheOldGrabs) {
    Controls controls;
    controls.bindings.apply(settings_with(true, false));
    auto moved = settings_with(true, false);
    moved.bindings[ControlAction::tick_item].key = "<Control><Alt>t";
    controls.bindings.apply(moved);
    EXPECT_FALSE(controls.keys->grabbed.contains("<Control><Alt>space"));
    EXPECT_TRUE(controls.keys->grabbed.contains("<Control><Alt>t"));
    // The keys are still bound in these settings, so the switch alone must release what is held.
    controls.bindings.apply(settings_with(false, false));
    EXPECT_TRUE(controls.keys->grabbed.empty());
}

TEST(ControlBindings, BoundButtonPublishesItsActionOthersAreIgnored) {
    Controls controls;
    EXPECT_FALSE(controls.buttons->running()) << "off by default: no device is opened";
    controls.bindings.apply(settings_with(false, true));
    ASSERT_TRUE(controls.buttons->running());
    // Only this press matches a binding. The next has the right device but button 9, and the third
    // has button 3 on another device, so both parts must agree.
    controls.buttons->press("Yoke", 3);
    controls.buttons->press("Yoke", 9);
    controls.buttons->press("Other stick", 3);
    ASSERT_EQ(controls.events().size(), 1u);
    EXPECT_EQ(controls.events()[0].second, kTick);

    controls.bindings.apply(settings_with(false, false));
    EXPECT_FALSE(controls.buttons->running());
}

TEST(ControlBindings, CaptureBindsTheNextPressInsteadOfActing) {
    Controls controls;
    // Loads the bindings with both switches off, so Yoke 3 belongs to the tick although nothing
    // listens yet.
    controls.bindings.apply(settings_with(false, false));
    controls.bindings.start_capture(ControlAction::next_item);
    ASSERT_TRUE(controls.buttons->running()) << "capturing listens even with buttons off";
    // The tick's button: captured for the next item, taken away from the tick.
    controls.buttons->press("Yoke", 3);
    // The first press ended the capture. This one neither captures again nor ticks, so one event
    // remains.
    controls.buttons->press("Yoke", 3);
    ASSERT_EQ(controls.events().size(), 1u);
    EXPECT_EQ(
        controls.events()[0],
        std::make_pair(std::string("control-captured"),
                       OrderedJson{{"action", "next-item"}, {"device", "Yoke"}, {"button", 3}}));

    // These settings carry the result of the capture: Yoke 3 moves from the tick to the next item,
    // and apply() makes it act there.
    auto on = settings_with(false, true);
    on.bindings[ControlAction::tick_item].button.reset();
    on.bindings[ControlAction::next_item].button = ButtonPress{"Yoke", 3};
    controls.bindings.apply(on);
    controls.buttons->press("Yoke", 3);
    EXPECT_EQ(controls.events().back(),
              std::make_pair(std::string("control-action"), OrderedJson{{"action", "next-item"}}));
}

TEST(ControlBindings, StoppedCaptureBindsNothingAndStopsListening) {
    Controls controls;
    controls.bindings.start_capture(ControlAction::tick_item);
    controls.bindings.stop_capture();
    EXPECT_FALSE(controls.buttons->running());
    // The source is stopped, so the press is handed straight to bindings to show that the capture
    // itself is gone.
    controls.bindings.on_button({"Yoke", 1});
    EXPECT_TRUE(controls.events().empty());
}

TEST(ControlBindings, CaptureWithNoControllerEndsAndSaysSo) {
    const OrderedJson kFailed = {{"action", "next-item"}, {"reason", "no-controller"}};
    const auto failed = std::make_pair(std::string("control-capture-failed"), kFailed);
    {
        SCOPED_TRACE("none connected when the capture starts");
        Controls controls;
        controls.buttons->connected = 0;
        controls.bindings.start_capture(ControlAction::next_item);
        // The failure comes out of start_capture() itself, without waiting for a press.
        EXPECT_EQ(controls.events(), EventList{failed});
        controls.bindings.stop_capture();
        EXPECT_FALSE(controls.buttons->running());
    }
    {
        SCOPED_TRACE("buttons on, the running source already knows there is none");
        Controls controls;
        controls.buttons->connected = 0;
        controls.bindings.apply(settings_with(false, true));
        controls.bindings.start_capture(ControlAction::next_item);
        EXPECT_EQ(controls.events(), EventList{failed});
        // The one start came from apply(); the capture reuses the running source and still learns
        // that no controller is there.
        EXPECT_EQ(controls.buttons->starts, 1);
    }
    {
        SCOPED_TRACE("the last one unplugged while capturing; plugged again, a press acts");
        Controls controls;
        controls.bindings.apply(settings_with(false, true));
        controls.bindings.start_capture(ControlAction::next_item);
        // A count of zero fails the capture. Plugging in again does not revive it, so Yoke 3 ticks
        // as bound.
        controls.buttons->plug(0);
        controls.buttons->plug(1);
        controls.buttons->press("Yoke", 3);
        EXPECT_EQ(controls.events(), (EventList{failed, {"control-action", kTick}}));
    }
}

}  // namespace
}  // namespace quilmora
