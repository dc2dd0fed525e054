"""The Windows program under wine: the served interface in Chromium, and MSFS over TCP."""

import os
import unittest
from pathlib import Path

from browser import Browser, ServedCore
from fake_simconnect import PARKING_BRAKE, VARIABLES, FakeSimConnect
from harness import ROOT, Workspace
from main_window import MainWindow

EXE = Path(os.environ.get("QUILMORA_WINDOWS_BINARY", ROOT / "build-windows" / "quilmora.exe"))
WINE = "/usr/lib/wine/wine64"


class WindowsProgramTest(unittest.TestCase):
    """The prefix scripts/build-windows made; each program is the real quilmora.exe."""

    def setUp(self):
        self.workspace = Workspace()
        self.wine_env = {
            **self.workspace.env,
            "WINEPREFIX": str(ROOT / "build-windows" / "wine"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        self.closers = []

    def tearDown(self):
        for close in reversed(self.closers):
            close()
        self.workspace.remove()

    def windows_core(self, *options):
        core = ServedCore(self.workspace,
                          [WINE, str(EXE), "--headless", "--serve", "127.0.0.1:0", *options],
                          env=self.wine_env, name="windows")
        self.closers.append(core.close)
        return core

    def test_the_windows_program_serves_the_checklist_to_chromium_with_the_mocks_ticks(self):
        core = self.windows_core()
        browser = Browser(self.workspace, "pc")
        self.closers.append(browser.close)
        browser.open(core.pairing_url())
        MainWindow(browser).wait_for_mock_tick()

    def test_the_windows_program_reads_msfs_data_over_tcp(self):
        values = [0.0] * VARIABLES
        values[PARKING_BRAKE] = 1.0
        simulator = FakeSimConnect(values)
        self.closers.append(simulator.close)
        core = self.windows_core("--msfs-address", simulator.address)
        self.assertTrue(core.call("set_sim_source", {"source": "msfs"})["ok"])
        core.wait_for_event("sim-status", lambda status: status == {
            "source": "msfs", "connected": True})
        state = core.wait_for_event("aircraft-state",
                                    lambda state: state.get("parkingBrake") is True)
        self.assertIs(state["parkingBrake"], True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
