"""Runs the real binary under Xvfb and drives it through WebKitWebDriver.

Standard library only: the WebDriver protocol is plain JSON over HTTP.
"""

import contextlib
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BINARY = Path(os.environ.get("QUILMORA_BINARY", ROOT / "build" / "quilmora"))
IDENTIFIER = "com.pellumar.quilmora"


def wait_for(condition, timeout, what, interval=0.1):
    """Polls `condition` until it returns something truthy; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the condition may fail until the thing exists
            last_error = error
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout} s waiting for {what} (last error: {last_error})")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def descendants(pid):
    """Every process below `pid`, from /proc."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def kill_tree(pid):
    """SIGKILL to a process and everything below it, all collected before the first kill."""
    for target in [pid, *descendants(pid)]:
        try:
            os.kill(target, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Workspace:
    """A private home, data and runtime folder for one run, and the environment that uses it."""

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="quilmora-e2e-"))
        runtime = self.root / "runtime"
        runtime.mkdir(mode=0o700)
        self.data_home = self.root / "data"
        self.env = {
            **os.environ,
            "HOME": str(self.root / "home"),
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CACHE_HOME": str(self.root / "cache"),
            "XDG_CONFIG_HOME": str(self.root / "config"),
            "XDG_RUNTIME_DIR": str(runtime),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        }
        self.env.pop("WAYLAND_DISPLAY", None)
        (self.root / "home").mkdir()

    @property
    def app_folder(self):
        return self.data_home / IDENTIFIER

    def spawn(self, argv, log_name, **options):
        """Starts a program with this workspace's environment, its output in <log_name>.log."""
        with open(self.root / f"{log_name}.log", "ab") as log:
            return subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                    **options)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Display:
    """Xvfb with a window manager (openbox) and a compositor (xcompmgr)."""

    def __init__(self, workspace, size="1600x1000x24"):
        self.workspace = workspace
        read_end, write_end = os.pipe()
        self.xvfb = workspace.spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            "xvfb", pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        workspace.env["DISPLAY"] = self.name
        self.helpers = [workspace.spawn([program], program) for program in ("openbox", "xcompmgr")]
        wait_for(self._window_manager_ready, 20, "openbox to manage the screen")

    def _window_manager_ready(self):
        return "window id" in self.x11(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])

    def x11(self, argv):
        result = subprocess.run(argv, env=self.workspace.env, capture_output=True, text=True,
                                timeout=20)
        return result.stdout

    def app_window(self):
        """The application's visible window (an X window id), or None while there is none."""
        ids = self.x11(["xdotool", "search", "--onlyvisible", "--class", IDENTIFIER]).split()
        return ids[0] if ids else None

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.workspace.env,
                       check=True, timeout=60)

    def close(self):
        for process in [*self.helpers, self.xvfb]:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


class WebDriverError(Exception):
    pass


class WebDriverClient:
    """The WebDriver protocol over plain HTTP to one driver process (`self.driver` on
    `self.port`) and its session `self.id`; the window's and Chromium's share it."""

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

    def execute(self, script, *args):
        return self._request("POST", f"/session/{self.id}/execute/sync",
                             {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """Runs `script`, whose last argument is the callback that answers."""
        return self._request("POST", f"/session/{self.id}/execute/async",
                             {"script": script, "args": list(args)})

    def kill(self):
        """kill -9 of the whole tree: driver, browser or application, and their processes."""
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


class Session(WebDriverClient):
    """One WebKitWebDriver process driving one instance of the application."""

    def __init__(self, workspace, timeout=90):
        self.port = free_port()
        self.driver = workspace.spawn(["WebKitWebDriver", f"--port={self.port}"], "webdriver",
                                      start_new_session=True)
        try:
            wait_for(lambda: self._request("GET", "/status")["ready"], 30, "WebKitWebDriver")
            self.id = self._new_session(timeout)
        except Exception:
            self.kill()
            raise

    def _new_session(self, timeout):
        options = {"binary": str(BINARY), "args": ["--automation"]}
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}}
        return self._request("POST", "/session", capabilities, timeout)["sessionId"]

    def call(self, cmd, args=None):
        """Sends one bridge call from the page; answers {"ok", "value"} or {"ok", "error"}."""
        script = """
            const [cmd, args, done] = arguments;
            window.webkit.messageHandlers.core.postMessage({cmd, args}).then(
                (value) => done({ok: true, value}),
                (error) => done({ok: false, error: String(error && error.message || error)}));
        """
        return self.execute_async(script, cmd, args or {})

    def text(self, test_id):
        return self.execute(
            "const node = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
            "return node ? node.textContent : null;", test_id)

    def app_pid(self):
        """The application below the driver (its web and network processes sit below it)."""
        for pid in descendants(self.driver.pid):
            try:
                if Path(f"/proc/{pid}/exe").resolve() == BINARY.resolve():
                    return pid
            except OSError:
                continue
        return None


@contextlib.contextmanager
def application():
    """The application under Xvfb with a WebDriver session on it, as (display, session); all of
    it ended on leaving."""
    workspace = Workspace()
    display = Display(workspace)
    session = None
    try:
        session = Session(workspace)
        yield display, session
    finally:
        if session:
            session.close()
        display.close()
        workspace.remove()
