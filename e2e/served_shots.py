"""Screenshots of the served interface on a phone-sized screen (390 × 844), one per theme.

    python3 e2e/served_shots.py docs
"""

import sys
from pathlib import Path

from browser import Browser, ServedCore
from harness import BINARY, Workspace
from main_window import MainWindow

THEMES = ("night", "day", "nvg")


def main(folder):
    workspace = Workspace()
    core = ServedCore(workspace, [str(BINARY), "--headless", "--serve", "127.0.0.1:0"])
    phone = None
    try:
        phone = Browser(workspace, "phone", phone=True)
        phone.open(core.pairing_url())
        # Paired once the page shows: the device's cookie is set by then.
        MainWindow(phone)
        for theme in THEMES:
            # The theme belongs to the screen: it lives in the phone's own storage.
            phone.execute("localStorage.setItem('fdc:theme', JSON.stringify({theme: arguments[0]}));",
                          theme)
            phone.open(core.url)
            MainWindow(phone).wait_for_mock_tick()
            phone.screenshot(Path(folder) / f"second-screen-phone-{theme}.png")
    finally:
        if phone:
            phone.close()
        core.close()
        workspace.remove()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
