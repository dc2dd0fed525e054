"""What the pilot is told of the simulator link: the demo as a demo, the first start's question,
the state with its reason, and a second screen that cannot know it once its link is lost."""

import json
import socket
import unittest

from browser import Browser, ServedCore
from fake_xplane import FakeXPlane
from harness import BINARY, Display, Session, Workspace, wait_for
from main_window import MainWindow

ENTER = "\ue007"
DEMO_LINE = "No simulator connected: these are demo values."


def closed_port():
    """A loopback port bound here and never listening, as a wrong port in the settings; the
    socket is returned with it so that no other program takes the port meanwhile."""
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    return holder, holder.getsockname()[1]


class ConnectionStatusTest(unittest.TestCase):
    """The window on a fresh profile: nothing stored, so this is the pilot's first start."""

    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.display = Display(self.workspace)
        self.addCleanup(self.display.close)
        self.start()

    def start(self):
        self.session = Session(self.workspace)
        self.addCleanup(self.session.close)
        self.window = MainWindow(self.session)

    def shown(self, test_id):
        return self.session.execute(
            "return document.querySelector(`[data-testid=\"${arguments[0]}\"]`) !== null;",
            test_id)

    def chip_state(self):
        return self.session.execute(
            "return document.querySelector('[data-testid=\"sim-chip\"]').dataset.state;")

    def test_the_first_start_shows_the_demo_as_a_demo_and_asks_once_for_the_simulator(self):
        self.window.wait_for_mock_tick()
        self.assertEqual(self.window.text("sim-chip"), "Demo data")
        self.assertEqual(self.chip_state(), "demo")
        self.assertEqual(self.window.text("telemetry"), "DEMO DATA")
        self.assertEqual(self.window.text("sim-status-text"), DEMO_LINE)
        self.assertTrue(self.shown("sim-source-choice"))

        self.window.click('[data-testid="sim-choice-xplane"]')
        wait_for(lambda: not self.shown("sim-source-choice"), 10, "the question answered")
        wait_for(lambda: self.window.text("sim-chip") == "X-Plane", 10, "the chip on X-Plane")
        stored = self.workspace.app_folder / "settings.json"
        wait_for(lambda: stored.exists()
                 and json.loads(stored.read_text()).get("simSourceChosen") is True,
                 10, "the answer stored")
        self.assertEqual(json.loads(stored.read_text())["simSource"], "xplane")

        self.session.close()
        self.start()
        wait_for(lambda: self.window.text("sim-chip") == "X-Plane", 30, "X-Plane after a restart")
        self.assertFalse(self.shown("sim-source-choice"))

    def test_a_wrong_msfs_port_is_told_as_refused_and_the_button_opens_its_address(self):
        holder, port = closed_port()
        self.addCleanup(holder.close)
        self.window.click('[data-testid="sim-choice-msfs"]')
        wait_for(lambda: self.window.text("sim-status-text")
                 == "MSFS: not connected. Set the SimConnect address in Settings", 10,
                 "the ask for an address")
        self.window.click('[data-testid="sim-address-button"]')
        wait_for(lambda: self.session.execute(
            "return document.activeElement?.dataset.testid ?? null;") == "msfs-address",
            10, "the MSFS address field focused")
        self.window.type_path('//input[@data-testid="msfs-address"]', f"127.0.0.1:{port}{ENTER}")
        wait_for(lambda: self.window.text("sim-status-text")
                 == f"MSFS: not connected, connection refused by 127.0.0.1:{port}", 10,
                 "the refusal")
        self.assertEqual(self.chip_state(), "disconnected")

    def test_xplane_with_a_simulator_answering_is_connected_at_its_address(self):
        self.window.click('[data-testid="sim-choice-xplane"]')
        wait_for(lambda: self.window.text("sim-status-text")
                 == "X-Plane: not connected, no answer from 127.0.0.1:49000", 20,
                 "no answer while nothing listens")
        simulator = FakeXPlane(value=1.0)
        self.addCleanup(simulator.close)
        wait_for(lambda: self.window.text("sim-status-text")
                 == "X-Plane: connected to 127.0.0.1:49000", 20, "the connection")
        self.assertEqual(self.window.text("sim-chip"), "X-Plane")
        self.assertEqual(self.chip_state(), "connected")
        self.assertEqual(self.window.text("telemetry"), "TELEMETRY CONNECTED")


class SecondScreenStatusTest(unittest.TestCase):
    """A phone on `--headless --serve` whose link to the desktop is lost."""

    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.core = ServedCore(self.workspace,
                               [str(BINARY), "--headless", "--serve", "127.0.0.1:0"])
        self.core_closed = False
        self.addCleanup(lambda: self.core_closed or self.core.close())
        self.phone = Browser(self.workspace, "phone", True)
        self.addCleanup(self.phone.close)

    def test_a_second_screen_that_lost_its_link_shows_the_state_as_unknown(self):
        simulator = FakeXPlane(value=1.0)
        self.addCleanup(simulator.close)
        self.phone.open(self.core.pairing_url())
        page = MainWindow(self.phone)
        self.assertTrue(self.core.call("set_sim_source", {"source": "xplane"})["ok"])
        wait_for(lambda: page.text("sim-status-text") == "X-Plane: connected to 127.0.0.1:49000",
                 20, "the desktop's link on the phone")
        self.assertFalse(self.phone.shown("sim-address-button"))
        self.assertFalse(self.phone.shown("sim-source-choice"))

        self.core.close()
        self.core_closed = True
        wait_for(lambda: self.phone.shown("offline-banner"), 20, "the lost link's banner")
        self.assertEqual(page.text("sim-status-text"),
                         "X-Plane: state unknown while the desktop is out of reach")
        self.assertEqual(page.text("sim-chip"), "X-Plane ?")
        self.assertEqual(page.text("telemetry"), "TELEMETRY UNKNOWN")


if __name__ == "__main__":
    unittest.main(verbosity=2)
