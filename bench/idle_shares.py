#!/usr/bin/env python3
"""Where the idle CPU goes: the real binary under Xvfb with the mock source, its tree's CPU share
measured over `--window` seconds, then again after each of these is taken away in turn:
the page's transitions and animations, its timers (the clock's beat), the mock's changes (the
source switched to X-Plane, with no simulator to answer). What is left is the engine at rest.

    python3 bench/idle_shares.py [--window 30]
"""

import argparse
import time

import common

STEPS = [
    ("mock cycling, clock ticking", None),
    ("without transitions and animations",
     "document.head.insertAdjacentHTML('beforeend',"
     " '<style>*, *::before, *::after { animation: none !important;"
     " transition: none !important; }</style>');"),
    ("and without timers", "for (let id = 0; id < 10000; id++) clearInterval(id);"),
    ("and without simulator changes", None),
]


def share(window, seconds):
    """The tree's CPU time over `seconds` as a share of one core, and each process's part."""
    app = window.session.app_pid()
    before = common.cpu_by_process(common.tree(app))
    started = time.monotonic()
    time.sleep(seconds)
    after = common.cpu_by_process(common.tree(app))
    elapsed = time.monotonic() - started
    parts = {common.process_name(pid): 100 * (used - before.get(pid, 0.0)) / elapsed
             for pid, used in after.items()}
    return sum(parts.values()), parts


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", type=float, default=30)
    options = parser.parse_args()

    window = common.WindowUnderTest()
    try:
        time.sleep(10)
        for name, script in STEPS:
            if script:
                window.execute(script)
            if name.endswith("simulator changes"):
                window.main_window.choose_source("xplane")
            time.sleep(2)
            total, parts = share(window, options.window)
            by_process = ", ".join(f"{process} {part:.2f}" for process, part in parts.items())
            common.figure(f"idle CPU, {name}", total, "% of one core",
                          detail=f"({by_process}; {common.machine_load()})")
    finally:
        window.close()


if __name__ == "__main__":
    main()
