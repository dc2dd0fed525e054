"""Starts the application under Xvfb (openbox, xcompmgr), waits for live mock data in the page
and saves a screenshot of the whole screen.

    python3 e2e/screenshot.py /tmp/quilmora.png
"""

import sys

from harness import Display, Session, Workspace, wait_for


def main(path):
    workspace = Workspace()
    display = Display(workspace)
    session = None
    try:
        session = Session(workspace)
        ticked = "return document.querySelector('.badge.auto') !== null;"
        wait_for(lambda: session.execute(ticked), 60, "an item ticked by the mock's aircraft state")
        display.screenshot(path)
    finally:
        if session:
            session.close()
        display.close()
        workspace.remove()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
