#!/usr/bin/env python3
"""The engine's floor: the same idle measurement as idle.py, of a bare window holding one web view
set up like the application's, showing a blank page, a 1 Hz text clock, or a bar pulsing smoothly or in steps
(bench/floor/webkit_floor.c, built here with the system's WebKitGTK). What these cost belongs to
the engine, not to our interface.

    python3 bench/floor.py [blank clock pulse stepped] [--settle 60 --window 60]
"""

import subprocess
import tempfile
from pathlib import Path

import common
import idle

PAGES = ["blank", "clock", "pulse", "stepped"]
SOURCE = Path(__file__).resolve().parent / "floor" / "webkit_floor.c"


def build(folder):
    program = Path(folder) / "webkit_floor"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"],
                           check=True, capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-std=c11", "-O2", "-o", str(program), str(SOURCE), *flags], check=True)
    return program


def main():
    common.isolate_loopback()
    parser = idle.options_parser()
    parser.add_argument("pages", nargs="*", default=PAGES, help=" ".join(PAGES))
    options = parser.parse_args()
    if not set(options.pages) <= set(PAGES):
        parser.error(f"pages are {', '.join(PAGES)}")
    with tempfile.TemporaryDirectory(prefix="quilmora-floor-") as folder:
        program = build(folder)
        for page in options.pages:
            idle.measure_idle([str(program), page], options, name=f"engine floor ({page})")


if __name__ == "__main__":
    main()
