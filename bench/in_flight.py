#!/usr/bin/env python3
"""What Quilmora costs beside the simulator, against the bare web view in the same run.

Each round measures, one after the other under the same Xvfb set-up: the bare web view showing a
1 Hz clock (bench/floor), focused and then with a small window standing in for the simulator's
holding the focus; the real window on the X-Plane source with a loopback fake X-Plane streaming
a climb (bench/fake_climb.py: 10 replies a second, altitude and airspeed changing in every one, a
switch flipping every 5 to 11 s); and the real window connected to a fake X-Plane whose values
never change. In these two the stand-in holds the focus, as the simulator does while the pilot
flies; the last scenario is the still one with our window focused (the copilot cursor then
pulses). The engine treats an unfocused window differently (it drops the window's copy of the
page 10 s after a paint, and the paint after that redraws the whole page), so each scenario is
compared with both floors. For each: the process tree's CPU time over `--window` seconds after
`--settle`, as a share of one core, and its PSS at the start of that window. Prints every round,
then the medians and each scenario's distance from the floors. With `--growth MINUTES` each
scenario goes on flying until then, and its PSS after that many minutes minus its PSS after one
is reported too: what hours beside the simulator would add.

    python3 bench/in_flight.py [--rounds 3] [--settle 30] [--window 60]
    python3 bench/in_flight.py --rounds 1 --only "in flight" --growth 30
"""

import argparse
import json
import tempfile
import time
from dataclasses import dataclass

import common
import floor
from fake_climb import FakeClimb

# The bare web view focused, and with the stand-in simulator focused as our window is in flight.
FLOORS = ("floor", "floor, simulator focused")
# Growth is counted from here: the first minute holds the start-up and the first cues.
GROWTH_FROM_SECONDS = 60.0


@dataclass
class Measured:
    cpu: float  # % of one core
    pss: float  # MB, at the start of the CPU window
    x_cpu: float  # the X server's share, % of one core
    growth: float | None = None  # MB of PSS from the first minute to `--growth` minutes


def focus_elsewhere(display, workspace):
    """Opens a small window standing in for the simulator's and gives it the focus, as a pilot
    flying has it; answers its process."""
    stand_in = workspace.spawn(["xmessage", "-geometry", "200x80+1350+880", "simulator"],
                               "stand-in")
    found = common.harness.wait_for(
        lambda: display.x11(["xdotool", "search", "--onlyvisible", "--class", "Xmessage"]).split(),
        20, "the stand-in window")
    display.x11(["xdotool", "windowactivate", found[0]])
    return stand_in


def window_of(display, pid):
    """The visible window (an X window id) of process `pid`, or None while it has none."""
    found = display.x11(["xdotool", "search", "--onlyvisible", "--pid", str(pid)]).split()
    return found[0] if found else None


def measure(argv, options, simulator=None, prepare=None, focus_simulator=False):
    """Starts `argv` under Xvfb (after `prepare(workspace)`), with `simulator()` answering on
    loopback and, with `focus_simulator`, a stand-in simulator window holding the focus."""
    workspace = common.harness.Workspace()
    display = bus = app = peer = stand_in = None
    try:
        if prepare:
            prepare(workspace)
        display = common.harness.Display(workspace)
        bus = common.start_session_bus(workspace)
        peer = simulator() if simulator else None
        started = time.monotonic()
        app = workspace.spawn(argv, "measured")
        x_server = [display.xvfb.pid, *(helper.pid for helper in display.helpers)]
        if peer:
            common.harness.wait_for(lambda: peer.subscribed, 30, "the core to subscribe")
        if focus_simulator:
            common.harness.wait_for(lambda: window_of(display, app.pid), 30, "the window")
            stand_in = focus_elsewhere(display, workspace)
        common.sleep_until(started + options.settle)
        pids = common.tree(app.pid)
        pss = common.pss_kib(pids) / 1024
        before, x_before, at = common.cpu_by_process(pids), common.cpu_seconds(x_server), \
            time.monotonic()
        if options.growth:
            common.sleep_until(started + GROWTH_FROM_SECONDS)
            first_minute = common.pss_kib(common.tree(app.pid)) / 1024
            sharing = common.other_webkit_processes(app.pid)
        common.sleep_until(at + options.window)
        after = common.cpu_by_process(common.tree(app.pid))
        elapsed = time.monotonic() - at
        used = sum(seconds - before.get(pid, 0.0) for pid, seconds in after.items())
        x_used = common.cpu_seconds(x_server) - x_before
        measured = Measured(100 * used / elapsed, pss, 100 * x_used / elapsed)
        if options.growth:
            common.sleep_until(started + options.growth * 60)
            last = common.pss_kib(common.tree(app.pid)) / 1024
            measured.growth = last - first_minute
            print(f"  (PSS {first_minute:.1f} MB after one minute with {sharing}, {last:.1f} MB "
                  f"after {options.growth:g} with {common.other_webkit_processes(app.pid)})",
                  flush=True)
        if peer and peer.climbing:
            print(f"  ({peer.replies} replies, {peer.flips} flips so far)", flush=True)
        return measured
    finally:
        if app:
            common.harness.kill_tree(app.pid)
            app.wait(timeout=10)
        if peer:
            peer.close()
        common.stop(stand_in)
        common.stop(bus)
        if display:
            display.close()
        workspace.remove()


def on_xplane(workspace):
    workspace.app_folder.mkdir(parents=True, exist_ok=True)
    (workspace.app_folder / "settings.json").write_text(json.dumps({"simSource": "xplane"}))


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--settle", type=float, default=30)
    parser.add_argument("--window", type=float, default=60)
    parser.add_argument("--growth", type=float, default=0,
                        help="minutes each scenario runs for its growth; 0 leaves it out")
    parser.add_argument("--only", choices=[*FLOORS, "in flight", "connected, still",
                                           "connected, still, window focused"],
                        action="append", help="measure only these scenarios")
    options = parser.parse_args()
    if options.growth and not (options.settle <= GROWTH_FROM_SECONDS
                               and options.settle + options.window <= options.growth * 60):
        parser.error("with --growth, the CPU window starts within the first minute and ends "
                     "before the growth's last minute")

    with tempfile.TemporaryDirectory(prefix="quilmora-floor-") as folder:
        program = floor.build(folder)
        scenarios = {
            "floor": lambda: measure([str(program), "clock"], options),
            "floor, simulator focused": lambda: measure([str(program), "clock"], options,
                                                        focus_simulator=True),
            "in flight": lambda: measure([str(common.BINARY)], options, simulator=FakeClimb,
                                         prepare=on_xplane, focus_simulator=True),
            "connected, still": lambda: measure([str(common.BINARY)], options,
                                                simulator=lambda: FakeClimb(climbing=False),
                                                prepare=on_xplane, focus_simulator=True),
            "connected, still, window focused": lambda: measure(
                [str(common.BINARY)], options, simulator=lambda: FakeClimb(climbing=False),
                prepare=on_xplane),
        }
        chosen = {name: run for name, run in scenarios.items()
                  if not options.only or name in options.only}
        results = {name: [] for name in chosen}
        for round_number in range(1, options.rounds + 1):
            for name, run in chosen.items():
                measured = run()
                results[name].append(measured)
                print(f"round {round_number}, {name}: CPU {measured.cpu:.2f} % of one core "
                      f"(X server {measured.x_cpu:.2f} %), PSS {measured.pss:.1f} MB, "
                      f"{common.machine_load()}", flush=True)

    medians = {name: (common.median([row.cpu for row in rows]),
                      common.median([row.pss for row in rows])) for name, rows in results.items()}
    for name, (cpu, pss) in medians.items():
        spread = ", ".join(f"{row.cpu:.2f}" for row in results[name])
        detail = f"(runs {spread})"
        for floor_name in (other for other in FLOORS if other in medians and other != name):
            floor_cpu, floor_pss = medians[floor_name]
            detail += (f", {floor_name} {cpu - floor_cpu:+.2f} points,"
                       f" PSS {pss - floor_pss:+.1f} MB")
        common.figure(f"{name} CPU, median of {options.rounds}", cpu, "% of one core",
                      detail=detail)
        common.figure(f"{name} PSS, median of {options.rounds}", pss, "MB")
        if options.growth:
            growth = common.median([row.growth for row in results[name]])
            common.figure(f"{name} growth {options.growth:g} min − 1 min, median of "
                          f"{options.rounds}", growth, "MB PSS", budget="< 5 MB")


if __name__ == "__main__":
    main()
