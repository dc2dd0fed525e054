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
then the medians and each scenario's distance from the floors.

    python3 bench/in_flight.py [--rounds 3] [--settle 30] [--window 60]
"""

import argparse
import json
import tempfile
import time

import common
import floor
from fake_climb import FakeClimb

# The bare web view focused, and with the stand-in simulator focused as our window is in flight.
FLOORS = ("floor", "floor, simulator focused")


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
    loopback and, with `focus_simulator`, a stand-in simulator window holding the focus; answers
    (CPU % of one core, PSS MB, X server CPU %)."""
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
        time.sleep(max(0.0, started + options.settle - time.monotonic()))
        pids = common.tree(app.pid)
        pss = common.pss_kib(pids) / 1024
        before, x_before, at = common.cpu_by_process(pids), common.cpu_seconds(x_server), \
            time.monotonic()
        time.sleep(options.window)
        after = common.cpu_by_process(common.tree(app.pid))
        elapsed = time.monotonic() - at
        used = sum(seconds - before.get(pid, 0.0) for pid, seconds in after.items())
        x_used = common.cpu_seconds(x_server) - x_before
        if peer and peer.climbing:
            print(f"  ({peer.replies} replies, {peer.flips} flips so far)", flush=True)
        return 100 * used / elapsed, pss, 100 * x_used / elapsed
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
    parser.add_argument("--only", choices=[*FLOORS, "in flight", "connected, still",
                                           "connected, still, window focused"],
                        action="append", help="measure only these scenarios")
    options = parser.parse_args()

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
                cpu, pss, x_cpu = run()
                results[name].append((cpu, pss))
                print(f"round {round_number}, {name}: CPU {cpu:.2f} % of one core "
                      f"(X server {x_cpu:.2f} %), PSS {pss:.1f} MB, {common.machine_load()}",
                      flush=True)

    medians = {name: (common.median([cpu for cpu, _ in rows]),
                      common.median([pss for _, pss in rows])) for name, rows in results.items()}
    for name, (cpu, pss) in medians.items():
        spread = ", ".join(f"{value:.2f}" for value, _ in results[name])
        detail = f"(runs {spread})"
        for floor_name in (other for other in FLOORS if other in medians and other != name):
            floor_cpu, floor_pss = medians[floor_name]
            detail += (f", {floor_name} {cpu - floor_cpu:+.2f} points,"
                       f" PSS {pss - floor_pss:+.1f} MB")
        common.figure(f"{name} CPU, median of {options.rounds}", cpu, "% of one core",
                      detail=detail)
        common.figure(f"{name} PSS, median of {options.rounds}", pss, "MB")


if __name__ == "__main__":
    main()
