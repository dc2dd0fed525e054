#!/usr/bin/env python3
"""Start-up: process start → the first frame showing the main view, warm, median of 10.

Each run starts the real binary under Xvfb by way of a one-line shell wrapper that writes the
wall-clock time and then execs the binary (same process, so the stamp is the process's start).
Just after the first frame holding the main view the page tells the window, which logs "main
view shown"; the figure is that line's time minus the stamp (the log keeps milliseconds). A
first run warms the caches and is left out. All runs share one profile, as a pilot's starts do.
The bare web view (bench/floor) is timed the same way, from its start to its first frame.

    python3 bench/startup.py [--runs 10]
"""

import argparse
from datetime import datetime
import re
import subprocess
import tempfile
import time

import common
import floor

SHOWN = re.compile(r"^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\].*main view shown$", re.M)


def one_start(workspace, wrapper, stamp_file):
    """Milliseconds from the process's start to the main view's first frame."""
    log = workspace.app_folder / "logs" / "Quilmora.log"
    log.unlink(missing_ok=True)
    stamp_file.unlink(missing_ok=True)
    app = workspace.spawn([str(wrapper)], "measured")
    try:
        found = common.harness.wait_for(lambda: log.exists() and SHOWN.search(log.read_text()),
                                        60, "the main view shown", interval=0.05)
        shown = datetime.strptime(found.group(1), "%Y-%m-%d %H:%M:%S.%f").timestamp()
        return 1000 * (shown - int(stamp_file.read_text()) / 1e9)
    finally:
        common.harness.kill_tree(app.pid)
        app.wait(timeout=10)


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

    detail = f"over {len(runs)} warm starts (min {min(runs):.0f}, max {max(runs):.0f}); " \
             f"{common.machine_load()}"
    common.figure("start-up to the main view's first frame, median", common.median(runs), "ms",
                  detail=detail)
    if floor_runs:
        common.figure("engine floor: start-up of a bare web view to its first frame, median",
                      common.median(floor_runs), "ms",
                      detail=f"(min {min(floor_runs):.0f}, max {max(floor_runs):.0f})")


if __name__ == "__main__":
    main()
