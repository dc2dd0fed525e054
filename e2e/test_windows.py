"""The Windows program under wine: the served interface in Chromium, its window as the main
screen, and MSFS over TCP."""

import json
import os
import subprocess
import unittest
import urllib.request
from pathlib import Path

from browser import Browser, ServedCore
from fake_simconnect import PARKING_BRAKE, VARIABLES, FakeSimConnect
from harness import IDENTIFIER, ROOT, Display, Workspace, free_port, kill_tree, wait_for
from main_window import MainWindow

EXE = Path(os.environ.get("QUILMORA_WINDOWS_BINARY", ROOT / "build-windows" / "quilmora.exe"))
FAKE_EDGE = EXE.parent / "tests" / "app" / "fake_edge.exe"
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
EDGE_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe"


def windows_path(path):
    """A Linux path as wine's programs name it, on its Z: drive."""
    return "Z:" + str(path).replace("/", "\\")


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


class WindowsWindowTest(unittest.TestCase):
    """quilmora.exe without options: the window. A fake Edge, registered where Edge registers,
    reports the address it is asked to open and what the core does to its frame; Chromium opens
    that address as Edge would, and becomes the main screen."""

    def setUp(self):
        self.workspace = Workspace()
        self.closers = [self.workspace.remove]
        self.env = {**self.workspace.env, "WINEPREFIX": str(ROOT / "build-windows" / "wine"),
                    "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
        # Wine's server keeps the display it started with: none may be left from a test without.
        subprocess.run([WINESERVER, "-w"], env=self.env, check=False, timeout=60)
        display = Display(self.workspace)
        self.closers.append(display.close)
        self.env["DISPLAY"] = display.name
        self.report = self.workspace.root / "edge.txt"
        self.env["QUILMORA_FAKE_EDGE_REPORT"] = windows_path(self.report)
        self.wine("reg", "add", EDGE_KEY, "/ve", "/d", windows_path(FAKE_EDGE), "/f")
        self.closers.append(lambda: self.wine("reg", "delete", EDGE_KEY, "/f"))
        prefix = ROOT / "build-windows" / "wine"
        self.data = next(prefix.glob("drive_c/users/*/AppData/Local")) / IDENTIFIER
        if self.data.exists():
            subprocess.run(["rm", "-rf", str(self.data)], check=True)

    def tearDown(self):
        for close in reversed(self.closers):
            close()

    def wine(self, *argv):
        subprocess.run([WINE, *argv], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=120,
                       check=True)

    def reported(self):
        return self.report.read_text().splitlines() if self.report.exists() else []

    def start(self):
        """quilmora.exe, and Chromium on the address the fake Edge was asked to open."""
        with open(self.workspace.root / "quilmora.log", "wb") as log:
            program = subprocess.Popen([WINE, str(EXE)], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=log)
        self.closers.append(lambda: kill_tree(program.pid))
        url = wait_for(lambda: next((line[4:] for line in self.reported()
                                     if line.startswith("url ")), None), 90, "Edge opened")
        self.assertIn("#window=", url)
        browser = Browser(self.workspace, "edge")
        self.closers.append(browser.close)
        browser.open(url)
        window = MainWindow(browser)
        window.wait_for_mock_tick()
        return program, url, browser, window

    def close_edge(self):
        Path(str(self.report) + ".close").touch()

    def test_the_window_is_the_main_screen_whose_frame_the_core_keeps_on_top(self):
        program, url, browser, window = self.start()
        screen = browser.execute(
            "return document.querySelector('[data-testid=\"main-view\"]').dataset.screen;")
        self.assertEqual(screen, "main")

        # Kept on top as the settings say, from the start and at each change; the settings are
        # the core's, as the desktop window's are.
        wait_for(lambda: self.reported()[-1] == "topmost 1 alpha 255", 30, "the frame on top")
        window.click('[data-testid="pin-button"]')
        wait_for(lambda: self.reported()[-1] == "topmost 0 alpha 255", 30, "the frame let go")
        settings = self.data / "settings.json"
        wait_for(lambda: json.loads(settings.read_text()).get("alwaysOnTop") is False, 30,
                 "the setting saved by the core")

        # The desktop's settings are shown, and the core fades the frame: the page does not.
        window.click('[data-testid="settings-menu"] > button')
        wait_for(lambda: browser.shown("sim-addresses"), 20, "the simulator addresses")
        browser.execute(
            "const slider = document.querySelector('[data-testid=\"settings-menu\"] "
            "input.slider[min=\"0.3\"]');"
            "slider.value = '0.5'; slider.dispatchEvent(new Event('input', {bubbles: true}));")
        wait_for(lambda: self.reported()[-1] == "topmost 0 alpha 128", 30, "the frame faded")
        page_opacity = browser.execute(
            "return getComputedStyle(document.querySelector('[data-testid=\"main-view\"]'))"
            ".opacity;")
        self.assertEqual(page_opacity, "1")

        # The window's code was spent: the same address pairs no other browser.
        other = Browser(self.workspace, "phone", phone=True)
        self.closers.append(other.close)
        other.open(url)
        wait_for(lambda: other.shown("pairing-failed"), 30, "the other browser refused")

        # Closing Edge's window ends the program.
        self.close_edge()
        self.assertEqual(program.wait(timeout=60), 0)

    def test_with_the_second_screen_on_closing_the_window_leaves_the_program_serving(self):
        port = free_port()
        self.data.mkdir(parents=True)
        (self.data / "settings.json").write_text(
            json.dumps({"secondScreen": True, "secondScreenPort": port}))
        program, _, _, _ = self.start()
        session = f"http://127.0.0.1:{port}/session"
        wait_for(lambda: urllib.request.urlopen(session, timeout=5).status == 200, 30,
                 "the second screen served")

        self.close_edge()
        log = self.data / "logs" / "Quilmora.log"
        wait_for(lambda: "serves on, from the tray" in log.read_text(), 60, "the tray")
        self.assertIsNone(program.poll())
        self.assertEqual(urllib.request.urlopen(session, timeout=5).status, 200)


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

    def test_installs_silently_runs_headless_updates_and_uninstalls_leaving_the_documents(self):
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

        # As an update, over the installed program, it starts the new version's window: here a
        # stand-in Edge, which reports the window's address and ends, and the program with it.
        report = self.workspace.root / "edge.txt"
        self.env["QUILMORA_FAKE_EDGE_REPORT"] = windows_path(report)
        self.wine("reg", "add", EDGE_KEY, "/ve", "/d", windows_path(FAKE_EDGE), "/f")
        self.wine(str(installer), "/S", "/UPDATE")
        wait_for(lambda: report.exists() and "#window=" in report.read_text(), 90,
                 "the new version's window")

        documents = self.prefix.glob("drive_c/users/*/AppData/Local")
        kept = next(documents) / "com.pellumar.quilmora" / "checklist.json"
        kept.parent.mkdir(parents=True, exist_ok=True)
        kept.write_text("{}")
        self.wine(str(folder / "Uninstall.exe"), "/S")
        wait_for(lambda: not (folder / "quilmora.exe").exists(), 60, "the program removed")
        self.assertTrue(kept.exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
