"""The aircraft loaded in the simulator picks its checklist, in the real window: a fake X-Plane
reporting a 737-800 brings the offer of the 737's checklist, and with "Follow the simulator's
aircraft" on the window switches by itself; a fake MSFS names its aircraft by its ATC model, and a
change of aircraft there brings the next offer."""

import unittest

from fake_simconnect import FakeSimConnect
from fake_xplane import FakeXPlane
from harness import wait_for
from main_window import FreshWindowTest

ENTER = "\ue007"
ICAO = "sim/aircraft/view/acf_ICAO"
TITLE = "sim/aircraft/view/acf_ui_name"


def loaded_737():
    simulator = FakeXPlane()
    simulator.set_text(ICAO, "B738", 40)
    simulator.set_text(TITLE, "Boeing 737-800X", 64)
    return simulator


class AircraftIdentityTest(FreshWindowTest):
    def test_the_loaded_aircraft_brings_the_offer_of_its_checklist(self):
        self.assertIn("Cessna 172", self.page.selected_aircraft())
        simulator = loaded_737()
        self.addCleanup(simulator.close)
        self.page.choose_source("xplane")
        wait_for(lambda: self.page.text("aircraft-offer"), 30, "the offer")
        # The button may wrap below the sentence: compared as one line.
        self.assertEqual(" ".join(self.page.text("aircraft-offer").split()),
                         "X-Plane has a Boeing 737-800X (B738) loaded — "
                         "Show the Boeing 737-800 checklist")
        self.page.click('[data-testid="aircraft-offer-show"]')
        wait_for(lambda: "Boeing 737-800" in (self.page.selected_aircraft() or ""), 20,
                 "the 737's checklist shown")
        wait_for(lambda: self.page.text("aircraft-offer") is None, 10, "the offer gone")

    def test_following_the_simulator_switches_by_itself(self):
        self.page.click('[data-testid="settings-menu"] button')
        self.page.click('[data-testid="follow-aircraft"]')
        self.page.press("\ue00c")  # Escape closes the menu
        simulator = loaded_737()
        self.addCleanup(simulator.close)
        self.page.choose_source("xplane")
        wait_for(lambda: "Boeing 737-800" in (self.page.selected_aircraft() or ""), 30,
                 "the 737's checklist shown by itself")
        self.assertIsNone(self.page.text("aircraft-offer"))

    def test_msfs_names_its_aircraft_and_a_change_of_aircraft_is_seen(self):
        simulator = FakeSimConnect(named_values={"ATC MODEL": "TT:ATCCOM.AC_MODEL_B738.0.text",
                                                 "TITLE": "Boeing 737-800 Asobo"})
        self.addCleanup(simulator.close)
        self.page.choose_source("msfs")
        self.page.click('[data-testid="settings-menu"] button')
        self.page.type_path('//input[@data-testid="msfs-address"]', simulator.address + ENTER)
        self.page.press("\ue00c")

        def offer():
            return " ".join((self.page.text("aircraft-offer") or "").split())

        wait_for(lambda: "(B738)" in offer(), 30, "the offer of the 737")
        self.assertEqual(offer(), "MSFS has a Boeing 737-800 Asobo (B738) loaded — "
                                  "Show the Boeing 737-800 checklist")
        self.page.click('[data-testid="aircraft-offer-show"]')
        wait_for(lambda: "Boeing 737-800" in (self.page.selected_aircraft() or ""), 20,
                 "the 737's checklist shown")

        simulator.set_named_value("ATC MODEL", "C172")
        simulator.set_named_value("TITLE", "Cessna Skyhawk G1000")
        wait_for(lambda: "(C172)" in offer(), 30, "the offer of the Cessna after the change")


if __name__ == "__main__":
    unittest.main(verbosity=2)
