"""Starts the application under Xvfb (openbox, xcompmgr), waits for live mock data in the page
and saves a screenshot of the whole screen.

    python3 e2e/screenshot.py /tmp/quilmora.png
"""

import sys

from harness import application
from main_window import MainWindow


def main(path):
    with application() as (display, session):
        MainWindow(session).wait_for_mock_tick()
        display.screenshot(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
