"""A pilot's first hour, in the real window and in Chromium as a phone: the checklist stays in
sight when docked, each row says what ticked it, a returning simulator sounds no "Check" again,
the aircraft search takes the keyboard on every opening, and an empty phase says so."""

import unittest

from browser import Browser, ServedCore
from fake_xplane import FakeXPlane
from harness import BINARY, Workspace, wait_for
from main_window import FreshWindowTest, MainWindow, button
from main_window_shots import window_geometry

ESCAPE = "\ue00c"
BATTERY = "sim/cockpit2/electrical/battery_on[0]"
BEACON = "sim/cockpit2/switches/beacon_on"

# The rows wholly in sight: below the top of the scrolling body, above the phase navigation.
ROWS_IN_SIGHT = """
    const dock = document.querySelector(".dock").getBoundingClientRect();
    const body = document.querySelector('[data-testid="checklist-view"]').parentElement
        .parentElement.getBoundingClientRect();
    return [...document.querySelectorAll('[data-testid="checklist-row"]')].filter((row) => {
        const box = row.getBoundingClientRect();
        return box.top >= Math.max(0, body.top) && box.bottom <= dock.top;
    }).length;"""

BOX = """
    const box = document.querySelector(arguments[0]).getBoundingClientRect();
    return {top: box.top, bottom: box.bottom, left: box.left, right: box.right};"""

# Each row's source and the full text its tag gives to a screen reader.
SOURCES = """
    return [...document.querySelectorAll('[data-testid="checklist-row"]')].map((row) => {
        const tag = row.querySelector('[data-testid="tick-source"]');
        return [row.dataset.item, row.dataset.source, tag ? tag.getAttribute("aria-label") : null];
    });"""


# Whether the page has shown a state from X-Plane since it connected.
XPLANE_STATE_SHOWN = """
    const connected = window.events.findIndex(([name, payload]) =>
        name === "sim-status" && payload.source === "xplane" && payload.connected);
    return connected >= 0 && window.events.slice(connected + 1).some(([name]) =>
        name === "aircraft-state");"""


def overlap(a, b):
    return (a["left"] < b["right"] and b["left"] < a["right"]
            and a["top"] < b["bottom"] and b["top"] < a["bottom"])


def answer_the_first_start(page):
    """The first start asks once which simulator the pilot flies; the demo answers it."""
    if page.session.execute(
            "return document.querySelector('[data-testid=\"sim-choice-mock\"]') !== null;"):
        page.click('[data-testid="sim-choice-mock"]')


class DockedWindowTest(FreshWindowTest):
    def resize(self, width, height):
        window = wait_for(self.display.app_window, 20, "the window")
        self.display.x11(["xdotool", "windowsize", window, str(width), str(height)])
        wait_for(lambda: window_geometry(self.display, window)[2:] == (width, height), 10,
                 "the window's new size")
        wait_for(lambda: self.session.execute("return innerWidth;") == width, 10,
                 "the page to follow")

    def test_at_380_by_600_four_rows_stay_in_sight_and_the_undo_notice_spans_the_width_clear_of_the_navigation(self):
        self.resize(380, 600)
        answer_the_first_start(self.page)
        for item in ("preflight", "seats"):
            self.page.click(f"[data-item='{item}']")
        wait_for(lambda: self.page.ticked("seats"), 10, "the hand ticks")
        self.assertGreaterEqual(self.session.execute(ROWS_IN_SIGHT), 4)

        self.page.click('[data-testid="phase-actions"] > button')
        self.page.click_path(button("Uncheck all"))
        wait_for(lambda: self.page.text("undo-text") == "Phase “Before Engine Start” unchecked.",
                 10, "the Undo notice")
        notice = self.session.execute(BOX, '[data-testid="undo-notice"]')
        navigation = self.session.execute(BOX, "nav.navigation")
        self.assertFalse(overlap(notice, navigation), (notice, navigation))
        self.assertEqual((notice["left"], notice["right"]), (0, 380))
        self.assertGreaterEqual(self.session.execute(ROWS_IN_SIGHT), 4)

    def test_the_simulators_tick_the_pilots_and_the_pilots_held_against_it_look_apart_and_a_returning_link_says_no_check_again(self):
        answer_the_first_start(self.page)
        self.session.execute("""
            window.spoken = [];
            const speak = speechSynthesis.speak.bind(speechSynthesis);
            speechSynthesis.speak = (utterance) => (window.spoken.push(utterance.text),
                                                    speak(utterance));""")
        # Started with the battery off, so that its tick comes from this simulator, not the mock.
        simulator = FakeXPlane(datarefs={BATTERY: 0.0, BEACON: 0.0})
        try:
            self.session.execute("""
                window.events = [];
                const emit = window.__quilmora.emit;
                window.__quilmora.emit = (name, payload) => (window.events.push([name, payload]),
                                                             emit(name, payload));""")
            self.page.choose_source("xplane")
            wait_for(lambda: self.session.execute(XPLANE_STATE_SHOWN), 20, "X-Plane's first state")
            self.assertFalse(self.page.ticked("battery"))
            self.session.execute("window.spoken = [];")
            simulator.set(BATTERY, 1.0)
            wait_for(lambda: self.page.ticked("battery"), 20, "Battery Master to tick")
            self.page.click("[data-item='preflight']")
            self.page.click("[data-item='beacon']")
            wait_for(lambda: self.page.ticked("beacon"), 10, "the hand tick on the beacon")
            self.assertEqual(self.session.execute(SOURCES), [
                ["preflight", "hand", "Ticked by hand"],
                ["seats", "none", None],
                ["fuel-selector", "none", None],
                ["avionics-off", "none", None],
                ["battery", "sim", "Ticked by the simulator"],
                ["beacon", "held", "Ticked by hand, though the simulator says otherwise"],
            ])
            self.assertEqual(self.session.execute("return window.spoken;"),
                             ["Check", "Check", "Check"])
        finally:
            simulator.close()

        wait_for(lambda: not self.page.ticked("battery"), 30, "the lost link to take the tick")
        # Back with the beacon on too: the pilot's hand on it gives way to the simulator.
        simulator = FakeXPlane(datarefs={BATTERY: 1.0, BEACON: 1.0})
        try:
            wait_for(lambda: self.session.execute(SOURCES)[4:] == [
                ["battery", "sim", "Ticked by the simulator"],
                ["beacon", "sim", "Ticked by the simulator"],
            ], 30, "the ticks to come back")
            self.assertEqual(self.session.execute("return window.spoken;"),
                             ["Check", "Check", "Check"])
        finally:
            simulator.close()

    def test_the_aircraft_search_takes_the_keyboard_on_the_second_opening_and_keeps_its_space(self):
        answer_the_first_start(self.page)
        search = '[data-testid="aircraft-search"]'
        for opening in (1, 2):
            self.page.click('[data-testid="aircraft-select"] button.current')
            wait_for(lambda: self.session.execute(
                "return document.activeElement === document.querySelector(arguments[0]);",
                search), 10, f"the search to have the keyboard on opening {opening}")
            for key in "king air":
                self.page.press(key)
            self.assertEqual(self.session.execute(
                "return document.querySelector(arguments[0]).value;", search),
                "king air" * opening)
            self.page.press(ESCAPE)
        self.assertFalse(self.page.ticked("preflight"))

    def test_an_empty_phase_says_it_has_no_items(self):
        answer_the_first_start(self.page)
        self.page.click('[data-testid="aircraft-select"] button.current')
        self.page.click_path(button("New aircraft"))
        wait_for(lambda: self.page.text("no-items") == "This phase has no items.", 10,
                 "the empty phase's text")


class PhoneTest(unittest.TestCase):
    """The served page in Chromium as a 390 × 844 phone."""

    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.core = ServedCore(self.workspace, [str(BINARY), "--headless", "--serve",
                                                "127.0.0.1:0"])
        self.addCleanup(self.core.close)
        self.phone = Browser(self.workspace, "phone", phone=True)
        self.addCleanup(self.phone.close)

    def test_a_phone_shows_the_whole_first_phase(self):
        self.phone.open(self.core.pairing_url())
        page = MainWindow(self.phone)
        wait_for(lambda: self.phone.execute(
            "return document.querySelectorAll('[data-testid=\"checklist-row\"]').length;") == 6,
            30, "the rows")
        self.assertEqual(self.phone.execute("return innerWidth;"), 390)
        header = self.phone.execute(BOX, "header")
        self.assertLess(header["bottom"] - header["top"], 64)
        self.assertEqual(self.phone.execute(ROWS_IN_SIGHT), 6)
        self.assertFalse(page.ticked("preflight"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
