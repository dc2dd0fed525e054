"""What the benchmarks of the real binary share: an isolated loopback, the process tree's memory
and CPU time, the fake X-Plane that flips the parking brake, and figure lines."""

import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "e2e"))

import harness  # noqa: E402  (the e2e harness: Xvfb, workspace, WebDriver session)
from fake_xplane import FakeXPlane  # noqa: E402,F401
from main_window import MainWindow  # noqa: E402

BINARY = harness.BINARY
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
ISOLATED = "QUILMORA_BENCH_ISOLATED"


def isolate_loopback():
    """Re-runs this script in a network namespace of its own, when it can.

    The fake X-Plane must own 127.0.0.1:49000, which the e2e tests also bind; a private loopback
    lets both run at the same time. Without the rights for it, the script runs as it is.
    """
    if os.environ.get(ISOLATED) or not shutil.which("unshare") or os.geteuid() != 0:
        return
    env = {**os.environ, ISOLATED: "1"}
    inner = 'ip link set lo up && exec "$@"'
    argv = ["unshare", "--net", "sh", "-c", inner, "sh", sys.executable, *sys.argv]
    if subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode == 0:
        os.execvpe("unshare", argv, env)


def figure(name, value, unit, budget=None, detail=""):
    """One line per figure: name, value with unit, the budget and anything that qualifies it."""
    parts = [f"{name}: {value:.1f} {unit}" if isinstance(value, float) else f"{name}: {value} {unit}"]
    if budget:
        parts.append(f"(budget {budget})")
    if detail:
        parts.append(detail)
    print(" ".join(parts), flush=True)


def percentile(values, fraction):
    """Nearest-rank percentile: the smallest value with `fraction` of the values at or below it."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * fraction // 1))
    return ordered[int(rank) - 1]


def median(values):
    return statistics.median(values)


def sleep_until(moment):
    """Sleeps until `moment` on the monotonic clock; at once when it has passed."""
    time.sleep(max(0.0, moment - time.monotonic()))


def tree(pid):
    return [pid, *harness.descendants(pid)]


def smaps_kib(pids, fields):
    """The given smaps_rollup fields (KiB) summed over the processes."""
    total = 0
    for pid in pids:
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith(fields):
                    total += int(line.split()[1])
        except OSError:
            continue
    return total


def pss_kib(pids):
    """Proportional set size summed over the processes (KiB)."""
    return smaps_kib(pids, ("Pss:",))


def uss_kib(pids):
    """Memory private to the processes (KiB): what PSS would be with nothing else sharing it."""
    return smaps_kib(pids, ("Private_Clean:", "Private_Dirty:"))


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def other_webkit_processes(pid):
    """How many engine processes outside our tree share WebKit's libraries, and so lower our PSS."""
    ours = set(tree(pid))
    others = sum(1 for entry in Path("/proc").iterdir()
                 if entry.name.isdigit() and int(entry.name) not in ours
                 and process_name(entry.name).startswith("WebKit"))
    return f"{others} other WebKit processes running"


def pss_by_process(pids):
    """(command name, PSS KiB) of each process, largest first."""
    rows = [(process_name(pid), pss_kib([pid])) for pid in pids]
    return sorted(rows, key=lambda row: -row[1])


def cpu_seconds(pids):
    """utime + stime of the processes (seconds); children already reaped are not counted."""
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / CLOCK_TICKS


def cpu_by_process(pids):
    return {pid: cpu_seconds([pid]) for pid in pids}


def machine_load():
    """The 1-minute load average and the core count, to qualify a figure taken on a shared box."""
    return f"load {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores"


def random_dwell(low=0.3, high=0.6):
    """A pause of random length between flips, so that they fall at every phase of the core's
    100 ms pass rather than in step with it."""
    time.sleep(random.uniform(low, high))


def start_session_bus(workspace):
    """A D-Bus session bus for the workspace, as a desktop session has. Without one, GLib
    autolaunches a bus through dbus-launch at start-up, which a pilot's desktop never does.
    Answers the bus process (to end it) or None where dbus-daemon is missing."""
    if not shutil.which("dbus-daemon"):
        return None
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           env=workspace.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, start_new_session=True)
    workspace.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    return bus


def stop(process):
    """Ends a helper and what it started (the bus activates accessibility services)."""
    if process and process.poll() is None:
        harness.kill_tree(process.pid)
        process.wait(timeout=10)


class WindowUnderTest:
    """The application under Xvfb, driven through WebKitWebDriver, with the main view shown."""

    def __init__(self, seed_checklist=None):
        self.workspace = harness.Workspace()
        self.display = self.bus = None
        self.session = None
        if seed_checklist is not None:
            # The checklist document the application finds at its first start.
            self.workspace.app_folder.mkdir(parents=True)
            (self.workspace.app_folder / "checklist.json").write_text(json.dumps(seed_checklist))
        try:
            self.display = harness.Display(self.workspace)
            self.bus = start_session_bus(self.workspace)
            self.session = harness.Session(self.workspace)
            self.main_window = MainWindow(self.session)
        except BaseException:
            self.close()
            raise

    def execute(self, script, *args):
        return self.session.execute(script, *args)

    def close(self):
        if self.session:
            self.session.close()
        stop(self.bus)
        if self.display:
            self.display.close()
        self.workspace.remove()


def page_clock_offset(window, rounds=15):
    """The page's clock (timeOrigin + now) minus ours (time.time), in ms, from the round trip
    with the least delay; answers (offset, half that round trip)."""
    best = None
    for _ in range(rounds):
        before = time.time()
        page = window.execute("return performance.timeOrigin + performance.now();")
        after = time.time()
        trip = (after - before) * 1000
        if best is None or trip < best[1]:
            best = (page - (before + after) * 500, trip)
    return best[0], best[1] / 2
