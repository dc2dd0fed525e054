"""Desktop-wide keys through the real window: switched on in the settings menu, a key pressed
while another X window has the focus works the checklist; switched off, the same key reaches that
window instead. A key the window manager holds (openbox takes Ctrl+Alt+arrows, as the common
desktops do) is refused and the settings say so beside it; binding a button with no controller
connected says that none was found."""

import re
import unittest

from harness import Session, wait_for
from main_window import FreshWindowTest, MainWindow, button

CONTROL, ALT, DOWN = "\ue009", "\ue00a", "\ue015"
NEXT_PHASE = "ctrl+alt+shift+F8"
# xev's report of a press of F8.
F8_PRESSED = re.compile(r"KeyPress event.*\n.*\n.*\(keysym 0xffc5, F8\)")


class DesktopKeysTest(FreshWindowTest):
    def setUp(self):
        super().setUp()
        self.other_log = self.workspace.root / "other-window.log"
        # A small X client of its own that reports the keys it receives.
        other = self.workspace.spawn(
            ["stdbuf", "-oL", "xev", "-name", "other-window", "-event", "keyboard",
             "-geometry", "300x200+0+0"], "other-window")
        self.addCleanup(other.kill)
        self.other_window = wait_for(
            lambda: self.display.x11(["xdotool", "search", "--name", "^other-window$"]).split(),
            20, "the other window")[0]

    def open_controls(self):
        if not self.session.execute("return !!document.querySelector('[data-testid=controls]');"):
            self.page.click('[data-testid="settings-menu"] button')
        wait_for(lambda: self.session.execute(
            "return !!document.querySelector('[data-testid=controls]');"), 10, "the controls")

    def switch_keys(self, on):
        self.open_controls()
        checked = self.session.execute(
            "return document.querySelector('[data-testid=controls-keys]').checked;")
        if checked != on:
            self.page.click('[data-testid="controls-keys"]')

    def refusal(self, action):
        return self.session.execute(
            "const note = document.getElementById(`control-refused-${arguments[0]}`);"
            "return note ? note.innerText : null;", action)

    def focus_other_window(self):
        self.display.x11(["xdotool", "windowactivate", "--sync", self.other_window])
        wait_for(lambda: self.session.execute("return !document.hasFocus();"), 10,
                 "the window to lose the focus to the other window")

    def phase(self):
        return self.session.execute(
            "return document.querySelector('[data-testid=checklist-view] h1').innerText;")

    def f8_presses_seen_by_other_window(self):
        return len(F8_PRESSED.findall(self.other_log.read_text()))

    def test_keys_work_the_checklist_from_another_window_until_switched_off(self):
        self.switch_keys(True)
        # Ctrl+Alt+Down for the next item: openbox holds it. The note comes with the core's answer,
        # after every other key of that answer was grabbed.
        self.page.click('[data-testid="control-next-item"] input')
        self.page._request("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": CONTROL}, {"type": "keyDown", "value": ALT},
                {"type": "keyDown", "value": DOWN}, {"type": "keyUp", "value": DOWN},
                {"type": "keyUp", "value": ALT}, {"type": "keyUp", "value": CONTROL}]}]})
        note = wait_for(lambda: self.refusal("next-item"), 10, "the refusal of Ctrl+Alt+Down")
        self.assertIn("Ctrl+Alt+Down", note)
        self.assertIsNone(self.refusal("next-phase"), "Ctrl+Alt+Shift+F8 is free")

        first = self.phase()
        self.focus_other_window()
        self.display.x11(["xdotool", "key", NEXT_PHASE])
        wait_for(lambda: self.phase() != first, 10, "the next phase from the grabbed key")
        self.assertEqual(self.f8_presses_seen_by_other_window(), 0, "the grab took the key")

        # Off: the answer clears the refusal, and no key stays grabbed.
        self.switch_keys(False)
        wait_for(lambda: self.refusal("next-item") is None, 10, "the core's answer to off")
        second = self.phase()
        self.focus_other_window()
        self.display.x11(["xdotool", "key", NEXT_PHASE])
        wait_for(self.f8_presses_seen_by_other_window, 10, "the key to reach the other window")
        self.assertEqual(self.phase(), second)

    def test_keys_left_on_are_grabbed_at_the_next_start(self):
        self.switch_keys(True)
        stored = self.workspace.app_folder / "settings.json"
        wait_for(lambda: '"keys":true' in stored.read_text(), 10, "the settings stored")
        self.session.close()
        self.session = Session(self.workspace)
        self.page = MainWindow(self.session)

        first = self.phase()
        self.focus_other_window()
        # The page sends the stored keys once its checklist is shown: a press that comes before
        # reaches the other window, and the next one is tried.
        for _ in range(10):
            self.display.x11(["xdotool", "key", NEXT_PHASE])
            try:
                wait_for(lambda: self.phase() != first, 2, "the next phase")
                return
            except AssertionError:
                continue
        self.fail("the stored keys were not grabbed at start")

    def test_binding_a_button_with_no_controller_says_so_and_stops(self):
        self.open_controls()
        row = "//*[@data-testid='control-tick-item']"
        self.page.click_path(f"{row}{button('Bind a button')}")
        self.page.find_path(f"{row}//*[normalize-space()="
                            "'No controller found. Connect a joystick or yoke, then bind again.']")
        self.page.find_path(f"{row}{button('Bind a button')}")
        self.assertEqual(self.page.text("control-tick-item").count("Press a button"), 0)


if __name__ == "__main__":
    unittest.main()
