"""Chromium driven through chromedriver: the served interface as a phone or a PC opens it.

Same WebDriver protocol as the window's session, so MainWindow drives either.
"""

import base64
import json
import subprocess
import threading
import time
from pathlib import Path

from harness import WebDriverClient, free_port, wait_for

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
PHONE = {"width": 390, "height": 844, "pixelRatio": 1, "touch": True}
# What an Android phone tells of itself: a user agent that hides the model, as Chrome's does, and
# the client hints that give it.
ANDROID_PHONE = {
    "userAgent": "Mozilla/5.0 (Linux; Android 14; K) AppleWebKit/537.36 (KHTML, like Gecko) "
                 "Chrome/126.0.0.0 Mobile Safari/537.36",
    "clientHints": {"platform": "Android", "platformVersion": "14", "mobile": True,
                    "model": "Pixel 8"},
}


class Browser(WebDriverClient):
    """One chromedriver with one headless Chromium, its profile in the workspace."""

    def __init__(self, workspace, name, phone=False, identity=None):
        """`identity`: what a phone tells of itself, such as ANDROID_PHONE."""
        self.port = free_port()
        profile = workspace.root / f"chromium-{name}"
        self.driver = workspace.spawn([CHROMEDRIVER, f"--port={self.port}"], f"chromedriver-{name}",
                                      start_new_session=True)
        try:
            wait_for(lambda: self._request("GET", "/status")["ready"], 30, "chromedriver")
            self.id = self._new_session(profile, phone, identity)
        except Exception:
            self.kill()
            raise

    def _new_session(self, profile, phone, identity=None):
        args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                f"--user-data-dir={profile}", "--no-first-run", "--window-size=1280,800"]
        options = {"binary": CHROMIUM, "args": args}
        if phone:
            options["mobileEmulation"] = {"deviceMetrics": PHONE, **(identity or {})}
        capabilities = {"capabilities": {"alwaysMatch": {"goog:chromeOptions": options}}}
        return self._request("POST", "/session", capabilities, 90)["sessionId"]

    def open(self, url):
        self._request("POST", f"/session/{self.id}/url", {"url": url})

    def shown(self, test_id):
        return self.execute(
            "const node = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
            "return node !== null && node.offsetParent !== null;", test_id)

    def screenshot(self, path):
        png = self._request("GET", f"/session/{self.id}/screenshot")
        Path(path).write_bytes(base64.b64decode(png))


class ServedCore:
    """`quilmora --headless --serve 127.0.0.1:0` (or another program line), driven by JSON lines
    on its stdin. Its output goes to a file that is read as it grows: the core never waits on a
    full pipe, and wine is never handed a pipe to write to."""

    def __init__(self, workspace, argv, env=None, name="served"):
        self.output = workspace.root / f"{name}.out"
        with open(self.output, "wb") as out, open(workspace.root / f"{name}.log", "ab") as log:
            self.process = subprocess.Popen(argv, env=env or workspace.env,
                                            stdin=subprocess.PIPE, stdout=out, stderr=log,
                                            text=True)
        self.lines = []
        self.latest = {}  # the last payload of each event
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.next_id = 0
        serving = self.wait_for_line(lambda line: line.get("event") == "serving", 60)
        self.url = serving["payload"]["url"]

    def _read(self):
        with open(self.output, encoding="utf-8") as source:
            pending = ""
            while True:
                chunk = source.readline()
                if not chunk:
                    if self.process.poll() is not None:
                        return
                    time.sleep(0.05)
                    continue
                pending += chunk
                if not pending.endswith("\n"):
                    continue
                line, pending = json.loads(pending), ""
                with self.changed:
                    if "event" in line:
                        self.latest[line["event"]] = line["payload"]
                    if line.get("event") not in ("aircraft-state", "sim-status"):
                        self.lines.append(line)
                    self.changed.notify_all()

    def wait_for_line(self, matches, timeout=30):
        with self.changed:
            found = self.changed.wait_for(
                lambda: next((line for line in self.lines if matches(line)), None), timeout)
        if not found:
            raise AssertionError("the served core did not answer")
        return found

    def wait_for_event(self, event, matches, timeout=30):
        """The latest payload of `event` once `matches` holds for it."""
        with self.changed:
            found = self.changed.wait_for(
                lambda: event in self.latest and matches(self.latest[event]), timeout)
            if not found:
                raise AssertionError(f"no {event} as expected; last: {self.latest.get(event)}")
            return self.latest[event]

    def call(self, command, args=None):
        self.next_id += 1
        request = {"id": self.next_id, "command": command, "args": args or {}}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        return self.wait_for_line(lambda line: line.get("id") == request["id"])

    def pairing_url(self):
        answer = self.call("pair_device")
        assert answer["ok"], answer
        return answer["value"]["url"]

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(timeout=10)
