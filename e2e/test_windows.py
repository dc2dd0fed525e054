"""The Windows program under wine: the served interface in Chromium, and MSFS over TCP."""

import json
import os
import subprocess
import unittest
from pathlib import Path

from browser import Browser, ServedCore
from fake_simconnect import PARKING_BRAKE, VARIABLES, FakeSimConnect
from harness import ROOT, Workspace, wait_for
from main_window import MainWindow

EXE = Path(os.environ.get("QUILMORA_WINDOWS_BINARY", ROOT / "build-windows" / "quilmora.exe"))
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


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


class WindowsInstallerTest(unittest.TestCase):
    """The installer, silent, in a prefix of its own; then the installed program; then the
    uninstaller."""

    def setUp(self):
        self.workspace = Workspace()
        self.prefix = self.workspace.root / "wine"
        self.env = {**self.workspace.env, "WINEPREFIX": str(self.prefix), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml="}
        self.prefix.mkdir()
        subprocess.run([WINESERVER, "-p"], env=self.env, check=True)

    def tearDown(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, check=False)
        self.workspace.remove()

    def wine(self, *argv, stdin=None):
        """Runs a program to its end; its output, read from a file."""
        output = self.workspace.root / "wine.out"
        with open(output, "wb") as out:
            subprocess.run([WINE, *argv], env=self.env, stdin=stdin or subprocess.DEVNULL,
                           stdout=out, stderr=subprocess.DEVNULL, timeout=180, check=True)
        return output.read_text(errors="replace")

    def installed(self):
        return list(self.prefix.glob("drive_c/users/*/AppData/Local/Programs/Quilmora"))

    def test_installs_silently_runs_headless_and_uninstalls_leaving_the_documents(self):
        installer = next((ROOT / "build-windows").glob("Quilmora-*-setup.exe"))
        self.wine(str(installer), "/S")
        folder = wait_for(lambda: self.installed(), 60, "the installed program")[0]
        self.assertTrue((folder / "quilmora.exe").exists())
        menu = list(self.prefix.glob("drive_c/users/*/AppData/Roaming/Microsoft/Windows/"
                                     "Start Menu/Programs/Quilmora/Quilmora.lnk"))
        self.assertEqual(len(menu), 1)

        commands = self.workspace.root / "commands"
        commands.write_text('{"id":1,"command":"updates_enabled"}\n')
        with open(commands, "rb") as stdin:
            printed = self.wine(str(folder / "quilmora.exe"), "--headless", stdin=stdin)
        answers = [json.loads(line) for line in printed.splitlines() if '"id"' in line]
        self.assertEqual(answers, [{"id": 1, "ok": True, "value": False}])

        documents = self.prefix.glob("drive_c/users/*/AppData/Local")
        kept = next(documents) / "com.pellumar.quilmora" / "checklist.json"
        kept.parent.mkdir(parents=True, exist_ok=True)
        kept.write_text("{}")
        self.wine(str(folder / "Uninstall.exe"), "/S")
        wait_for(lambda: not (folder / "quilmora.exe").exists(), 60, "the program removed")
        self.assertTrue(kept.exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
