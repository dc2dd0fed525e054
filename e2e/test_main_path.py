"""The pilot's main path in the real binary: live ticks, copilot keys, the pin, X-Plane and
MSFS."""

import unittest

from fake_simconnect import (ADD_TO_DATA_DEFINITION, PARKING_BRAKE, PERIOD_SECOND,
                             REQUEST_DATA_ON_SIM_OBJECT, STANDARD_DEFINITION, VARIABLES,
                             FakeSimConnect)
from fake_xplane import FakeXPlane
from harness import Display, Session, Workspace, wait_for
from main_window import MainWindow

SPACE = "\ue00d"
ENTER = "\ue007"
FLOAT64 = 4  # SimConnect's data type of a 64-bit float
IDENTITY_DEFINITION = 2  # the core's definition of the aircraft's ATC model and title
# Seconds into the mock's 15 s flight where it starts: battery master is on from 2 s, the beacon
# from 6 s, the parking brake only from 10 s.
MOCK_START = 6


class AppTestCase(unittest.TestCase):
    """A fresh profile per test: what one test stores never reaches another."""

    environment = {}  # set for the application on top of the workspace's own

    def setUp(self):
        self.workspace = Workspace()
        self.workspace.env.update(self.environment)
        self.display = Display(self.workspace)
        self.session = Session(self.workspace)
        self.window = MainWindow(self.session)

    def tearDown(self):
        self.session.close()
        self.display.close()
        self.workspace.remove()

    def restart(self):
        self.session.close()
        self.session = Session(self.workspace)
        self.window = MainWindow(self.session)


class MockSourceTest(AppTestCase):
    """The mock source starts at the point of its flight the test needs instead of its start,
    so no step of the flight is waited for."""

    environment = {"QUILMORA_MOCK_START": str(MOCK_START)}

    def test_mock_source_ticks_battery_and_beacon(self):
        wait_for(lambda: self.window.ticked("battery"), 10, "Battery Master to tick")
        wait_for(lambda: self.window.ticked("beacon"), 10, "Beacon Light to tick")


class MainPathTest(AppTestCase):
    """Each test on the default mock source, from the start of its flight."""

    def test_a_tick_by_space_in_copilot_mode_survives_a_restart(self):
        self.assertFalse(self.window.ticked("preflight"))
        self.window.press(SPACE)
        wait_for(lambda: self.window.ticked("preflight"), 10, "Space to tick the first row")
        stored = self.workspace.app_folder / "checklist.json"
        wait_for(lambda: "c172:before-start:preflight" in stored.read_text(), 10,
                 "the tick to be stored")
        self.restart()
        wait_for(lambda: self.window.ticked("preflight"), 30, "the tick after the restart")

    def test_the_pin_button_toggles_keep_above(self):
        window = wait_for(self.display.app_window, 20, "the visible window")
        state = lambda: self.display.x11(["xprop", "-id", window, "_NET_WM_STATE"])
        wait_for(lambda: "_NET_WM_STATE_ABOVE" in state(), 10, "the window pinned at start")
        self.window.click('[data-testid="pin-button"]')
        wait_for(lambda: "_NET_WM_STATE_ABOVE" not in state(), 10, "keep-above to go")
        self.window.click('[data-testid="pin-button"]')
        wait_for(lambda: "_NET_WM_STATE_ABOVE" in state(), 10, "keep-above to come back")

    def test_xplane_connects_to_a_loopback_simulator_and_ticks_the_parking_brake(self):
        self.window.click('[data-phase="before-takeoff"]')
        self.window.choose_source("xplane")
        wait_for(lambda: self.window.text("sim-chip") == "X-Plane", 10,
                 "the chip to read X-Plane")
        self.assertEqual(self.window.text("telemetry"), "TELEMETRY OFFLINE")
        self.assertFalse(self.window.ticked("parking-brake"))
        simulator = FakeXPlane(value=1.0)
        try:
            wait_for(lambda: self.window.ticked("parking-brake"), 20, "Parking Brake to tick")
            self.assertEqual(self.window.text("telemetry"), "TELEMETRY CONNECTED")
        finally:
            simulator.close()

    def test_msfs_reaches_a_simconnect_server_at_the_address_typed_and_ticks_the_parking_brake(
            self):
        self.window.click('[data-phase="before-takeoff"]')
        self.window.choose_source("msfs")
        wait_for(lambda: self.window.text("sim-chip") == "MSFS", 10, "the chip to read MSFS")
        wait_for(lambda: self.window.text("sim-status-text")
                 == "MSFS: not connected. Set the SimConnect address in Settings", 10,
                 "the ask for an address")
        values = [0.0] * VARIABLES
        values[PARKING_BRAKE] = 1.0
        simulator = FakeSimConnect(values)
        try:
            self.window.click('[data-testid="settings-menu"] button')
            self.window.type_path('//input[@data-testid="msfs-address"]',
                                  simulator.address + ENTER)
            wait_for(lambda: self.window.ticked("parking-brake"), 20, "Parking Brake to tick")
            self.assertEqual(self.window.text("telemetry"), "TELEMETRY CONNECTED")
            self.assertEqual(self.window.text("sim-status-text"),
                             f"MSFS: connected to {simulator.address}")

            # One definition of seventeen doubles, asked for once a second, beside the
            # aircraft's identity (two texts in a definition of their own).
            added = simulator.messages_of(ADD_TO_DATA_DEFINITION)
            definitions = [message for message in added
                           if message.word(16) == STANDARD_DEFINITION]
            self.assertEqual(len(definitions), VARIABLES)
            self.assertEqual({message.word(16 + 4 + 256 + 256) for message in definitions},
                             {FLOAT64})
            self.assertEqual(simulator.definition(IDENTITY_DEFINITION), ["ATC MODEL", "TITLE"])
            request = simulator.messages_of(REQUEST_DATA_ON_SIM_OBJECT)[0]
            self.assertEqual((request.word(20), request.word(28)),
                             (STANDARD_DEFINITION, PERIOD_SECOND))

            stored = self.workspace.app_folder / "settings.json"
            wait_for(lambda: simulator.address in stored.read_text(), 10, "the address stored")
        finally:
            simulator.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
