"""An aircraft's own variables through the real binary: a profile imported with a dataref and a
SimVar of its own ticks from the fake X-Plane, and the same profile from the fake SimConnect."""

import json
import unittest

from fake_simconnect import FakeSimConnect
from fake_xplane import FakeXPlane
from harness import wait_for
from main_window import FreshWindowTest, button

ENTER = "\ue007"
WATCHED_DEFINITION = 1  # the core's data definition of an aircraft's own SimVars
FUEL_PUMP_DATAREF = "laminar/B738/fuel/fuel_tank_pos_lft1"
FUEL_PUMP_SIMVAR = "FUEL TRANSFER PUMP SWITCH:1"
PROFILE = {
    "schemaVersion": 1,
    "id": "test-738",
    "name": "Test 738",
    "variables": [
        {"key": "b738.fuelPump", "label": "Left fuel pump", "xplane": FUEL_PUMP_DATAREF,
         "msfs": FUEL_PUMP_SIMVAR + "|Bool"},
    ],
    "phases": [{
        "id": "before-start", "name": "Before start",
        "items": [{"id": "fuel-pump", "label": "Left fuel pump", "action": "ON",
                   "autoCheck": {"variable": "b738.fuelPump", "op": "ge", "value": 1}}],
    }],
}


class AircraftVariablesTest(FreshWindowTest):
    def setUp(self):
        super().setUp()
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button("Import"))
        self.page.type_path("//*[@role='dialog']//textarea", json.dumps(PROFILE))
        self.page.click_path("//*[@role='dialog']" + button("Import"))
        wait_for(lambda: self.stored_checklist().get("selectedAircraftId") == "test-738", 20,
                 "the imported aircraft selected")
        self.assertFalse(self.page.ticked("fuel-pump"))

    def test_the_editor_takes_a_rule_on_the_profiles_own_variable_for_a_working_one(self):
        self.page.click_path(button("Edit"))
        self.page.find_path("//*[@data-item-id='fuel-pump']")
        self.assertEqual(self.session.execute(
            "return document.querySelectorAll('[data-testid=\"broken-rule\"]').length;"), 0)

    def test_a_dataref_of_the_profile_ticks_from_xplane(self):
        simulator = FakeXPlane(datarefs={FUEL_PUMP_DATAREF: 0.0})
        self.addCleanup(simulator.close)
        self.page.choose_source("xplane")
        wait_for(lambda: simulator.subscribed_to(FUEL_PUMP_DATAREF), 20,
                 "the core to subscribe to the profile's dataref")
        self.assertFalse(self.page.ticked("fuel-pump"))
        simulator.set(FUEL_PUMP_DATAREF, 1.0)
        wait_for(lambda: self.page.ticked("fuel-pump"), 20, "the fuel pump to tick")

    def test_a_simvar_of_the_profile_ticks_from_msfs(self):
        simulator = FakeSimConnect(named_values={FUEL_PUMP_SIMVAR: 0.0})
        self.addCleanup(simulator.close)
        self.page.choose_source("msfs")
        self.page.click('[data-testid="settings-menu"] button')
        self.page.type_path('//input[@data-testid="msfs-address"]', simulator.address + ENTER)
        wait_for(lambda: FUEL_PUMP_SIMVAR in simulator.definition(WATCHED_DEFINITION), 30,
                 "the core to add the profile's SimVar to a definition of its own")
        wait_for(lambda: simulator.requested(WATCHED_DEFINITION), 10, "its values asked for")
        self.assertFalse(self.page.ticked("fuel-pump"))
        simulator.set_named_value(FUEL_PUMP_SIMVAR, 1.0)
        wait_for(lambda: self.page.ticked("fuel-pump"), 20, "the fuel pump to tick")


if __name__ == "__main__":
    unittest.main(verbosity=2)
