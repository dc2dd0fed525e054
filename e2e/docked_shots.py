"""Screenshots of the main window docked beside the simulator, 420 × 700, in each theme, under
Xvfb with the mock source running:

    python3 e2e/docked_shots.py docs

writes main-window-docked-night.png, main-window-docked-day.png and main-window-docked-nvg.png.
"""

import sys
from pathlib import Path

from harness import application, wait_for
from main_window import MainWindow
from main_window_shots import THEMES, settle, shoot, window_geometry

WIDTH, HEIGHT = 420, 700


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    with application() as (display, session):
        main_window = MainWindow(session)
        window = wait_for(display.app_window, 20, "the window")
        main_window.wait_for_mock_tick()
        display.x11(["xdotool", "windowsize", window, str(WIDTH), str(HEIGHT)])
        wait_for(lambda: window_geometry(display, window)[2:] == (WIDTH, HEIGHT), 10,
                 "the window's new size")
        for theme in THEMES:
            main_window.click(f'[data-testid="theme-selector"] .{theme}')
            wait_for(lambda: session.execute(
                "return document.documentElement.dataset.theme;") == theme, 10, "the theme")
            settle(session)
            shoot(display, window, folder / f"main-window-docked-{theme}.png")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
