"""The real binary under Xvfb: events, bridge, window and durable storage."""

import json
import os
import subprocess
import unittest
from pathlib import Path

from harness import (BINARY, Display, Session, WebDriverError, Workspace, descendants, kill_tree,
                     wait_for)
from main_window import MainWindow


SPACE = "\ue00d"


def refuse_writes(folder, refuse):
    """Makes `folder` refuse new files, or take them again; root needs the immutable flag."""
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i" if refuse else "-i", str(folder)], check=True)
    else:
        folder.chmod(0o555 if refuse else 0o755)


def install_default_browser(workspace, record):
    """Makes a script the desktop's handler of https links; it writes its environment to `record`."""
    script = workspace.root / "browser"
    script.write_text(f'#!/bin/sh\nenv > "{record}.part" && mv "{record}.part" "{record}"\n')
    script.chmod(0o755)
    applications = workspace.data_home / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / "test-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
        f"Exec={script} %u\nMimeType=x-scheme-handler/https;\n")
    config = Path(workspace.env["XDG_CONFIG_HOME"])
    config.mkdir(parents=True, exist_ok=True)
    (config / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n")


class AppTest(unittest.TestCase):
    """One application instance for the whole class, tests run in the order of their names."""

    @classmethod
    def setUpClass(cls):
        cls.workspace = Workspace()
        cls.addClassCleanup(cls.workspace.remove)
        cls.display = Display(cls.workspace)
        cls.addClassCleanup(cls.display.close)
        cls.opened = cls.workspace.root / "opened"
        install_default_browser(cls.workspace, cls.opened)
        cls.session = Session(cls.workspace)
        cls.addClassCleanup(cls.session.close)

    def window(self):
        return wait_for(self.display.app_window, 1, "the window")

    def size(self, window):
        for line in self.display.x11(["xdotool", "getwindowgeometry", window]).splitlines():
            if "Geometry:" in line:
                width, height = line.split()[-1].split("x")
                return int(width), int(height)
        raise AssertionError("no geometry")

    def chip(self):
        return self.session.execute(
            "const chip = document.querySelector('[data-testid=\"sim-chip\"]');"
            "return chip && [chip.innerText.trim(), chip.dataset.connected];")

    def test_1_mock_events_reach_the_page(self):
        wait_for(lambda: self.chip() == ["Demo data", "true"], 30, "the mock status in the chip")
        # Battery master comes two seconds into the mock's 15-second cycle.
        wait_for(lambda: self.session.execute(
            "return document.querySelector('[data-item=\"battery\"] .badge.auto') !== null;"),
            30, "an item ticked by the mock's aircraft state")

    def test_2_choosing_xplane_sends_the_source_and_brings_its_status(self):
        self.session.execute("""
            const select = document.querySelector('[data-testid="source-select"]');
            select.value = "xplane";
            select.dispatchEvent(new Event("change", {bubbles: true}));""")
        wait_for(lambda: self.chip() == ["X-Plane", "false"], 10, "the xplane status")
        settings = self.workspace.app_folder / "settings.json"
        wait_for(lambda: json.loads(settings.read_text())["simSource"] == "xplane", 10,
                 "the stored source")

    def test_3_bridge_answers_known_calls_and_rejects_others(self):
        answer = self.session.call("updates_enabled")
        self.assertTrue(answer["ok"], answer)
        self.assertIsInstance(answer["value"], bool)
        self.assertEqual(self.session.call("app_version"), {"ok": True, "value": "0.2.2"})
        for cmd, args in [("no_such_command", {}), ("set_sim_source", {"source": 1}),
                          ("set_always_on_top", {}), ("open_url", {"url": "file:///etc/passwd"})]:
            answer = self.session.call(cmd, args)
            self.assertFalse(answer["ok"], (cmd, answer))
            self.assertTrue(answer["error"], (cmd, answer))
        self.assertIn("unknown command", self.session.call("no_such_command")["error"])

    def test_4_window_is_sized_pinned_iconed_and_refuses_to_shrink(self):
        window = wait_for(self.window, 20, "the visible window")
        self.assertEqual(self.size(window), (1280, 800))
        state = self.display.x11(["xprop", "-id", window, "_NET_WM_STATE", "WM_CLASS"])
        self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertIn('WM_CLASS(STRING) = "com.pellumar.quilmora", "com.pellumar.quilmora"', state)
        icon = self.display.x11(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"])
        self.assertTrue(icon.startswith("_NET_WM_ICON = 256, 256,"), icon[:80])

        self.display.x11(["xdotool", "windowsize", window, "200", "200"])
        wait_for(lambda: self.size(window) != (1280, 800), 10, "the window to change size")
        width, height = self.size(window)
        self.assertGreaterEqual(width, 380)
        self.assertGreaterEqual(height, 480)
        self.display.x11(["xdotool", "windowsize", window, "1280", "800"])
        wait_for(lambda: self.size(window) == (1280, 800), 10, "the window's size back")

    def test_5_always_on_top_follows_the_page(self):
        window = wait_for(self.window, 20, "the visible window")
        state = lambda: self.display.x11(["xprop", "-id", window, "_NET_WM_STATE"])
        self.assertTrue(self.session.call("set_always_on_top", {"value": False})["ok"])
        wait_for(lambda: "_NET_WM_STATE_ABOVE" not in state(), 10, "keep-above to go")
        self.assertTrue(self.session.call("set_always_on_top", {"value": True})["ok"])
        wait_for(lambda: "_NET_WM_STATE_ABOVE" in state(), 10, "keep-above to come back")

    def test_6_downloads_land_in_downloads_under_unique_names(self):
        click_download = """
            const link = document.createElement("a");
            link.href = URL.createObjectURL(new Blob([arguments[0]], {type: "application/json"}));
            link.download = "c172.json";
            document.body.append(link);
            link.click();
            link.remove();"""
        downloads = self.workspace.root / "home" / "Downloads"
        contents = ['{"id":"c172","n":1}', '{"id":"c172","n":2}']
        for text in contents:
            self.session.execute(click_download, text)
            index = contents.index(text)
            name = "c172.json" if index == 0 else f"c172-{index}.json"
            wait_for(lambda: (downloads / name).exists() and
                     (downloads / name).read_text() == text, 20, f"the download {name}")
        self.assertEqual(sorted(p.name for p in downloads.iterdir()), ["c172-1.json", "c172.json"])

    def test_7_new_window_links_go_to_the_opener_not_the_window(self):
        # No program on this machine handles tel:, so the opener's refusal shows in the log.
        self.session.execute("""
            const link = document.createElement("a");
            link.href = "tel:+33123456789";
            link.target = "_blank";
            link.textContent = "call";
            document.body.append(link);
            link.click();
            link.remove();""")
        log = self.workspace.app_folder / "logs" / "Quilmora.log"
        wait_for(lambda: "tel:+33123456789" in log.read_text(), 20, "the opener's log entry")
        self.assertEqual(self.session.execute("return location.href;"), "app://main/index.html")

    def test_7a_the_window_stays_on_its_page_when_the_page_goes_elsewhere(self):
        # Each would replace the page until a restart: other files of app://main/ among them.
        self.session.execute("window.__stillHere = true;")
        for target in ("app://main/etc/passwd", "app://main/icon.svg", "app://main/",
                       "app://main/index.html?again", "about:blank"):
            self.session.execute("location.href = arguments[0];", target)
            # Nothing is to happen: the pause gives a navigation time to take the page away.
            self.session.execute_async("setTimeout(arguments[0], 300);")
            self.assertEqual(self.session.execute("return [location.href, window.__stillHere];"),
                             ["app://main/index.html", True], target)

    def test_7b_the_page_skips_optimising_compilers_and_opened_programs_do_not(self):
        web = [pid for pid in descendants(self.session.app_pid())
               if Path(f"/proc/{pid}/comm").read_text().startswith("WebKitWebProces")]
        self.assertEqual(len(web), 1, web)
        self.assertIn(b"JSC_useDFGJIT=false", Path(f"/proc/{web[0]}/environ").read_bytes())
        self.assertEqual(self.session.call("open_url", {"url": "https://example.org/"}),
                         {"ok": True, "value": None})
        opened = wait_for(lambda: self.opened.exists() and self.opened.read_text(), 20,
                          "the default browser started")
        self.assertNotIn("JSC_useDFGJIT", opened)

    def test_8_the_app_scheme_serves_embedded_files_and_404_otherwise(self):
        fetch = """
            const [path, done] = arguments;
            fetch(path).then((r) => done([r.status, r.headers.get("content-type")]),
                             (e) => done(["failed", String(e)]));"""
        answers = {path: self.session._request(
            "POST", f"/session/{self.session.id}/execute/async", {"script": fetch, "args": [path]})
            for path in ("/index.html", "/icon.svg", "/missing.js", "/assets/")}
        self.assertEqual(answers["/index.html"], [200, "text/html"])
        self.assertEqual(answers["/icon.svg"], [200, "image/svg+xml"])
        self.assertEqual(answers["/missing.js"][0], 404)
        self.assertEqual(answers["/assets/"][0], 404)


def started_again(workspace, earlier):
    """The application started in `workspace` other than `earlier`, once there is one."""
    for entry in Path("/proc").iterdir():
        try:
            if (not entry.name.isdigit() or int(entry.name) == earlier
                    or (entry / "exe").resolve() != BINARY.resolve()):
                continue
            if f"HOME={workspace.env['HOME']}".encode() in (entry / "environ").read_bytes():
                return int(entry.name)
        except OSError:
            continue
    return None


class RestartTest(unittest.TestCase):
    def test_the_program_started_again_gets_no_engine_option_the_first_one_set(self):
        workspace = Workspace()
        self.addCleanup(workspace.remove)
        display = Display(workspace)
        self.addCleanup(display.close)
        session = Session(workspace)
        self.addCleanup(session.close)
        wait_for(display.app_window, 30, "the window")
        first = session.app_pid()
        try:
            session.call("restart")
        except (WebDriverError, OSError):  # the page may be gone before its answer
            pass
        again = wait_for(lambda: started_again(workspace, first), 20, "the program started again")
        self.addCleanup(kill_tree, again)
        self.assertNotIn(b"JSC_useDFGJIT", Path(f"/proc/{again}/environ").read_bytes())


class DurableStorageTest(unittest.TestCase):
    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.display = Display(self.workspace)
        self.addCleanup(self.display.close)

    @staticmethod
    def acknowledged_settings(session, source):
        """The settings text the core confirmed once it holds `source` and nothing newer is on
        its way; None before (the page's own save state, window.__quilmora.saves)."""
        saves = session.execute("return window.__quilmora.saves();")
        text = saves["saved"].get("fdc:settings")
        if "fdc:settings" in saves["pending"] or not text:
            return None
        return text if json.loads(text).get("simSource") == source else None

    def test_an_acknowledged_write_survives_kill_9_of_the_process_tree_and_a_restart(self):
        session = Session(self.workspace)
        self.addCleanup(session.kill)
        MainWindow(session).choose_source("xplane")
        # The crash comes as soon as the core has answered the page's write, not a moment later.
        text = wait_for(lambda: self.acknowledged_settings(session, "xplane"), 30,
                        "the core to confirm the settings holding the new source")
        session.kill()

        stored_file = self.workspace.app_folder / "settings.json"
        self.assertEqual(stored_file.read_text(), text)
        restarted = Session(self.workspace)
        try:
            preloaded = wait_for(
                lambda: restarted.execute("return (window.__quilmoraStored || {})['fdc:settings'];"),
                30, "the preloaded document")
            self.assertEqual(preloaded, text)
        finally:
            restarted.close()

    def test_a_tick_the_folder_refused_lands_once_it_takes_files_again_without_another_change(self):
        session = Session(self.workspace)
        self.addCleanup(session.close)
        window = MainWindow(session)
        stored = self.workspace.app_folder / "checklist.json"
        has_tick = lambda: stored.exists() and "c172:before-start:preflight" in stored.read_text()
        refuse_writes(self.workspace.app_folder, True)
        self.addCleanup(refuse_writes, self.workspace.app_folder, False)

        window.press(SPACE)
        wait_for(lambda: window.ticked("preflight"), 10, "Space to tick the first row")
        notice = wait_for(lambda: window.text("save-notice"), 30, "the notice of the unsaved tick")
        self.assertIn("once more when Quilmora closes", notice)
        self.assertFalse(has_tick())

        refuse_writes(self.workspace.app_folder, False)
        wait_for(has_tick, 30, "the tick on disk with no change after it")
        wait_for(lambda: window.text("save-notice") is None, 10, "the notice to go")
        self.assertEqual(session.execute("return window.__quilmora.saves().failed;"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
