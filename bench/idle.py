#!/usr/bin/env python3
"""Idle footprint, idle CPU and growth of the real binary under Xvfb with the mock source.

The footprint is the PSS summed over the whole process tree (the application and the engine's
processes) `--settle` seconds after start; the CPU figure is the tree's CPU time over the
`--window` seconds that follow, as a share of one core. With `--growth MINUTES` it goes on and
prints the PSS after that many minutes minus the PSS after one minute.

    python3 bench/idle.py                       # 60 s settle, 60 s window
    python3 bench/idle.py --growth 10           # and the 10-minute growth
    python3 bench/idle.py --settle 10 --window 10 --growth 2   # a quick run
"""

import argparse
import time

import common


def options_parser(description=None):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--settle", type=float, default=60)
    parser.add_argument("--window", type=float, default=60)
    parser.add_argument("--growth", type=float, default=0, help="minutes; 0 leaves it out")
    parser.add_argument("--by-process", action="store_true", help="print each process's share")
    return parser


def measure_idle(argv, options, name="idle"):
    """Starts `argv` under Xvfb, leaves it alone and prints its footprint, CPU share and growth."""
    workspace = common.harness.Workspace()
    display = bus = app = None
    try:
        display = common.harness.Display(workspace)
        bus = common.start_session_bus(workspace)
        started = time.monotonic()
        app = workspace.spawn(argv, "measured")
        x_server = [display.xvfb.pid, *(helper.pid for helper in display.helpers)]

        samples = {}

        def sample(seconds):
            common.sleep_until(started + seconds)
            pids = common.tree(app.pid)
            samples[seconds] = {
                "when": time.monotonic(), "pids": pids, "pss": common.pss_kib(pids),
                "uss": common.uss_kib(pids), "by_process": common.pss_by_process(pids),
                "cpu": common.cpu_by_process(pids), "x_cpu": common.cpu_seconds(x_server)}

        moments = {options.settle, options.settle + options.window}
        if options.growth:
            moments |= {60.0, options.growth * 60}
        for seconds in sorted(moments):
            sample(seconds)
        conditions = f"{common.other_webkit_processes(app.pid)}, {common.machine_load()}"

        rest, after = samples[options.settle], samples[options.settle + options.window]
        common.figure(f"{name} footprint {options.settle:.0f} s after start", rest["pss"] / 1024,
                      "MB PSS", budget="≤ 150 MB",
                      detail=f"over {len(rest['pids'])} processes, USS {rest['uss'] / 1024:.0f} MB"
                             f", {conditions}")
        if options.by_process:
            for process, kib in rest["by_process"]:
                print(f"  {process}: {kib / 1024:.1f} MB PSS")

        elapsed = after["when"] - rest["when"]
        # A process that appeared during the window counts from zero.
        used = {pid: seconds - rest["cpu"].get(pid, 0.0) for pid, seconds in after["cpu"].items()}
        x_used = after["x_cpu"] - rest["x_cpu"]
        common.figure(f"{name} CPU over {elapsed:.0f} s", 100 * sum(used.values()) / elapsed,
                      "% of one core", budget="< 0.5 %",
                      detail=f"(X server and compositor beside it: {100 * x_used / elapsed:.2f} %)"
                             f", {conditions}")
        if options.by_process:
            for pid, seconds in used.items():
                print(f"  {common.process_name(pid)}: {100 * seconds / elapsed:.2f} % of one core")

        if options.growth:
            first, last = samples[60.0]["pss"], samples[options.growth * 60]["pss"]
            common.figure(f"{name} growth {options.growth:g} min − 1 min", (last - first) / 1024,
                          "MB PSS", budget="< 5 MB",
                          detail=f"({first / 1024:.1f} → {last / 1024:.1f} MB), {conditions}")
    finally:
        if app:
            common.harness.kill_tree(app.pid)
            app.wait(timeout=10)
        common.stop(bus)
        if display:
            display.close()
        workspace.remove()


def main():
    common.isolate_loopback()
    options = options_parser().parse_args()
    measure_idle([str(common.BINARY)], options)


if __name__ == "__main__":
    main()
