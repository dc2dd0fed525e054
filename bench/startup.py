#!/usr/bin/env python3
"""Start-up: process start → the first frame showing the main view, warm, median of 10.

Each run starts the real binary under Xvfb through WebKitWebDriver, by way of a one-line shell
wrapper that writes the wall-clock time and then execs the binary (same process, so the stamp
is the process's start). The application's start-up marks "main-view-shown" on the page's
timeline just after the first frame holding the main view; the figure is that mark
(timeOrigin + startTime) minus the stamp. A first run warms the caches and is left out. All runs
share one profile, as a pilot's starts do.

    python3 bench/startup.py [--runs 10]
"""

import argparse
import subprocess
import tempfile
import time

import common
import floor

READ_MARK = """
    const mark = performance.getEntriesByName("main-view-shown")[0];
    const paint = performance.getEntriesByName("first-contentful-paint")[0];
    return mark ? {mark: performance.timeOrigin + mark.startTime,
                   paint: paint ? performance.timeOrigin + paint.startTime : null,
                   origin: performance.timeOrigin} : null;
"""


def one_start(workspace, wrapper, stamp_file):
    stamp_file.unlink(missing_ok=True)
    session = common.harness.Session(workspace)
    try:
        marks = common.harness.wait_for(lambda: session.execute(READ_MARK), 60,
                                        "the main-view-shown mark")
        started = int(stamp_file.read_text()) / 1e6
        return {name: (value - started if value else None) for name, value in marks.items()}
    finally:
        session.close()


def floor_start(workspace, program):
    """Process start → first frame of a one-line page in a bare web view (bench/floor)."""
    output = subprocess.run(["sh", "-c", f'date +%s%N; exec "{program}" shown'],
                            env=workspace.env, capture_output=True, text=True, timeout=60,
                            check=True).stdout.split()
    return int(output[1]) / 1e3 - int(output[0]) / 1e6


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--no-floor", action="store_true",
                        help="leave out the bare web view's start-up")
    options = parser.parse_args()
    floor_runs = []

    workspace = common.harness.Workspace()
    display = bus = None
    try:
        display = common.harness.Display(workspace)
        bus = common.start_session_bus(workspace)
        stamp_file = workspace.root / "started"
        wrapper = workspace.root / "quilmora-stamped"
        wrapper.write_text(f'#!/bin/sh\ndate +%s%N > "{stamp_file}"\n'
                           f'exec "{common.BINARY}" "$@"\n')
        wrapper.chmod(0o755)
        common.harness.BINARY = wrapper  # what the WebDriver session starts

        one_start(workspace, wrapper, stamp_file)  # cold caches, left out
        runs = []
        for _ in range(options.runs):
            runs.append(one_start(workspace, wrapper, stamp_file))
            time.sleep(1)

        if not options.no_floor:
            with tempfile.TemporaryDirectory(prefix="quilmora-floor-") as folder:
                program = floor.build(folder)
                floor_start(workspace, program)  # cold caches, left out
                floor_runs = [floor_start(workspace, program) for _ in range(options.runs)]
    finally:
        common.stop(bus)
        if display:
            display.close()
        workspace.remove()

    shown = [run["mark"] for run in runs]
    origins = [run["origin"] for run in runs]
    paints = [run["paint"] for run in runs if run["paint"] is not None]
    detail = (f"over {len(shown)} warm starts (min {min(shown):.0f}, max {max(shown):.0f}); "
              f"page navigation began at {common.median(origins):.0f} ms; {common.machine_load()}")
    common.figure("start-up to the main view's first frame, median", common.median(shown), "ms",
                  budget="≤ 500 ms", detail=detail)
    if paints:
        common.figure("start-up to the engine's first contentful paint, median",
                      common.median(paints), "ms")
    if floor_runs:
        common.figure("engine floor: start-up of a bare web view to its first frame, median",
                      common.median(floor_runs), "ms",
                      detail=f"(min {min(floor_runs):.0f}, max {max(floor_runs):.0f})")


if __name__ == "__main__":
    main()
