"""Chromium driven through chromedriver: the served interface as a phone or a PC opens it.

Same WebDriver protocol as the window's session, so MainWindow drives either.
"""

import base64
import json
import subprocess
import threading
import urllib.error
import urllib.request
from pathlib import Path

from harness import WebDriverError, free_port, kill_tree, wait_for

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
PHONE = {"width": 390, "height": 844, "pixelRatio": 1, "touch": True}


class Browser:
    """One chromedriver with one headless Chromium, its profile in the workspace."""

    def __init__(self, workspace, name, phone=False):
        self.port = free_port()
        profile = workspace.root / f"chromium-{name}"
        self.driver = workspace.spawn([CHROMEDRIVER, f"--port={self.port}"], f"chromedriver-{name}",
                                      start_new_session=True)
        try:
            wait_for(lambda: self._request("GET", "/status")["ready"], 30, "chromedriver")
            self.id = self._new_session(profile, phone)
        except Exception:
            self.kill()
            raise

    def _new_session(self, profile, phone):
        args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                f"--user-data-dir={profile}", "--no-first-run", "--window-size=1280,800"]
        options = {"binary": CHROMIUM, "args": args}
        if phone:
            options["mobileEmulation"] = {"deviceMetrics": PHONE}
        capabilities = {"capabilities": {"alwaysMatch": {"goog:chromeOptions": options}}}
        return self._request("POST", "/session", capabilities, 90)["sessionId"]

    def _request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.read().decode(errors="replace")) from None

    def open(self, url):
        self._request("POST", f"/session/{self.id}/url", {"url": url})

    def execute(self, script, *args):
        return self._request("POST", f"/session/{self.id}/execute/sync",
                             {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._request("POST", f"/session/{self.id}/execute/async",
                             {"script": script, "args": list(args)})

    def shown(self, test_id):
        return self.execute(
            "const node = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
            "return node !== null && node.offsetParent !== null;", test_id)

    def screenshot(self, path):
        png = self._request("GET", f"/session/{self.id}/screenshot")
        Path(path).write_bytes(base64.b64decode(png))

    def kill(self):
        if self.driver.poll() is not None:
            return
        kill_tree(self.driver.pid)
        self.driver.wait(timeout=10)

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.id}", timeout=30)
        except Exception:
            pass
        self.kill()


class ServedCore:
    """`quilmora --headless --serve 127.0.0.1:0`, driven by JSON lines on its stdin. Its output is
    read all the time, so the core never waits on a full pipe."""

    def __init__(self, workspace, binary):
        with open(workspace.root / "served.log", "ab") as log:
            self.process = subprocess.Popen(
                [str(binary), "--headless", "--serve", "127.0.0.1:0"], env=workspace.env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, text=True, bufsize=1)
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.next_id = 0
        serving = self._wait_for_line(lambda line: line.get("event") == "serving")
        self.url = serving["payload"]["url"]

    def _read(self):
        for text in self.process.stdout:
            line = json.loads(text)
            if line.get("event") in ("aircraft-state", "sim-status"):
                continue
            with self.changed:
                self.lines.append(line)
                self.changed.notify_all()

    def _wait_for_line(self, matches, timeout=30):
        with self.changed:
            found = self.changed.wait_for(
                lambda: next((line for line in self.lines if matches(line)), None), timeout)
        if not found:
            raise AssertionError("the served core did not answer")
        return found

    def call(self, command, args=None):
        self.next_id += 1
        request = {"id": self.next_id, "command": command, "args": args or {}}
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        return self._wait_for_line(lambda line: line.get("id") == request["id"])

    def pairing_url(self):
        answer = self.call("pair_device")
        assert answer["ok"], answer
        return answer["value"]["url"]

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(timeout=10)
        self.process.stdout.close()
