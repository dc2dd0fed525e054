"""The keyboard and the narrow window beside the simulator, through the real binary: Escape on
every menu, dialog and picker, Enter in the aircraft search, and nothing a pilot reads cut off
in a window 420 px wide."""

import unittest

from harness import wait_for
from main_window import FreshWindowTest, button

ESCAPE = "\ue00c"
ENTER = "\ue007"
CONTROL = "\ue009"


# Counts the Escapes that reach the window's own key handlers (the checklist's copilot keys
# listen there): one that closed something must stop before them.
COUNT_ESCAPES = """
    window.__escapesBelow = 0;
    window.addEventListener("keydown", (event) => {
        if (event.key === "Escape") window.__escapesBelow += 1;
    });"""

# For every aircraft of the selector and every phase of it: the row texts wider than their box
# (cut at the side) or taller (cut after two lines), as "aircraft › phase › item: part".
CUT_TEXTS = """
    const done = arguments[arguments.length - 1];
    (async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    const cut = [];
    const picker = document.querySelector('[data-testid="aircraft-select"] button.current');
    picker.click();
    await frame();
    const count = document.querySelectorAll('[data-testid="aircraft-select"] .entry').length;
    picker.click();
    await frame();
    for (let a = 0; a < count; a++) {
        picker.click();
        await frame();
        document.querySelectorAll('[data-testid="aircraft-select"] .entry')[a].click();
        await frame();
        const phases = document.querySelectorAll('#phase-list button.phase');
        for (const phase of phases) {
            phase.click();
            await frame();
            for (const row of document.querySelectorAll('[data-testid="checklist-row"]')) {
                const parts = [row, ...row.querySelectorAll(".number, .label, .action, .badge")];
                for (const part of parts) {
                    if (part.scrollWidth > part.clientWidth || part.scrollHeight > part.clientHeight) {
                        cut.push(`${picker.innerText.split("\\n")[0]} › ${phase.innerText
                            .replace(/\\s+/g, " ")} › ${row.dataset.item}: ${part.className}`);
                    }
                }
            }
        }
    }
    done({aircraft: count, cut});
    })();"""

# Where the source selector and the phase navigation are, and whether the pilot can reach them.
REACHABLE = """
    const inSight = (element) => {
        if (!element) return false;
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.left < 0 || box.right > innerWidth || box.top < 0
            || box.bottom > innerHeight) return false;
        const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return element === top || element.contains(top);
    };
    return {
        source: inSight(document.querySelector('[data-testid="source-select"]')),
        next: inSight(document.querySelector('[data-testid="next-phase"]')),
        position: inSight(document.querySelector('[data-testid="phase-position"]')),
        phaseList: inSight(document.querySelector('#phase-list [aria-current="true"]')),
    };"""


class WorkflowKeysTest(FreshWindowTest):
    def present(self, css):
        return self.session.execute("return document.querySelector(arguments[0]) !== null;", css)

    def focused(self, css):
        return self.session.execute(
            "return document.activeElement !== null && document.activeElement.matches(arguments[0]);",
            css)

    def press_with_control(self, key):
        self.page._request("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": CONTROL}, {"type": "keyDown", "value": key},
                        {"type": "keyUp", "value": key}, {"type": "keyUp", "value": CONTROL}],
        }]})

    def test_escape_closes_each_menu_dialog_picker_and_confirmation(self):
        settings_button = '[data-testid="settings-menu"] > button'
        open_settings = lambda: self.page.click(settings_button)
        cases = [
            ("audio menu", lambda: self.page.click('[data-testid="audio-menu"] > button'),
             '[data-testid="audio-menu"] [role="dialog"]', '[data-testid="audio-menu"] > button'),
            ("settings menu", open_settings,
             '[data-testid="settings-menu"] [role="dialog"]', settings_button),
            ("aircraft picker", lambda: self.page.click('[data-testid="aircraft-select"] .current'),
             '[data-testid="aircraft-select"] .floating-panel',
             '[data-testid="aircraft-select"] .current'),
            ("import dialog", lambda: (open_settings(), self.page.click_path(button("Import"))),
             '[aria-modal="true"]', settings_button),
            ("export dialog", lambda: (open_settings(), self.page.click_path(button("Export"))),
             '[aria-modal="true"]', settings_button),
            ("armed phase deletion",
             lambda: self.page.click_path("//button[@title='Delete phase']"),
             ".editor-panel button.armed", ".editor-panel button.armed, .editor-panel "
             "button[title='Delete phase']"),
        ]
        self.session.execute(COUNT_ESCAPES)
        for name, open_it, shown, opener in cases:
            with self.subTest(name):
                if name == "armed phase deletion":
                    self.page.click_path(button("Edit"))
                open_it()
                wait_for(lambda: self.present(shown), 10, f"the {name} to open")
                self.page.press(ESCAPE)
                wait_for(lambda: not self.present(shown), 10, f"Escape to close the {name}")
                wait_for(lambda: self.focused(opener), 10, f"the focus back where the {name} "
                         "was opened from")
                self.assertEqual(self.session.execute("return window.__escapesBelow;"), 0)

        # With nothing open, Escape goes on to the page's own handlers.
        self.page.press(ESCAPE)
        self.assertEqual(self.session.execute("return window.__escapesBelow;"), 1)

    def test_enter_in_the_aircraft_search_takes_the_first_match(self):
        self.page.click('[data-testid="aircraft-select"] .current')
        search = "//*[@data-testid='aircraft-select']//input"
        self.page.type_path(search, "a32")
        first = self.session.execute(
            "return document.querySelector('[data-testid=\"aircraft-select\"] .entry-name')"
            ".textContent;")
        self.page.press(ENTER)
        wait_for(lambda: not self.present('[data-testid="aircraft-select"] .floating-panel'), 10,
                 "Enter to close the picker")
        self.assertIn(first, self.page.selected_aircraft())
        self.assertIn("A32", self.page.selected_aircraft())

    def test_text_size_keys_scale_the_root_and_are_remembered(self):
        root_size = lambda: self.session.execute(
            "return document.documentElement.style.fontSize;")
        self.press_with_control("=")
        self.press_with_control("=")
        wait_for(lambda: root_size() == "120%", 10, "Ctrl+= twice to give 120 %")
        wait_for(lambda: '"textSize":120' in self.stored_settings(), 20, "the size stored")
        self.press_with_control("0")
        wait_for(lambda: root_size() == "100%", 10, "Ctrl+0 to give the standard size")

    def stored_settings(self):
        stored = self.workspace.app_folder / "settings.json"
        return stored.read_text() if stored.exists() else ""

    def test_docked_at_420_px_nothing_cut_and_everything_reachable(self):
        window = wait_for(self.display.app_window, 20, "the window")
        self.display.x11(["xdotool", "windowsize", window, "420", "700"])
        wait_for(lambda: self.session.execute("return innerWidth;") == 420, 10,
                 "the page to be 420 px wide")

        reach = self.session.execute(REACHABLE)
        self.assertTrue(reach["source"], "the source selector in sight in the header")
        self.assertTrue(reach["next"] and reach["position"],
                        "the phase navigation in sight without scrolling the rows")
        self.assertFalse(reach["phaseList"], "the phase list starts below the checklist")

        self.page.click('[data-testid="phase-position"]')
        wait_for(lambda: self.session.execute(REACHABLE)["phaseList"], 10,
                 "the phase list brought into sight")
        self.assertTrue(self.focused('#phase-list [aria-current="true"]'))

        found = self.session.execute_async(CUT_TEXTS)
        self.assertEqual(found["aircraft"], 11)
        self.assertEqual(found["cut"], [])

        self.page.choose_source("xplane")
        wait_for(lambda: '"simSource":"xplane"' in self.stored_settings(), 20,
                 "the source chosen in the narrow header")


if __name__ == "__main__":
    unittest.main()
