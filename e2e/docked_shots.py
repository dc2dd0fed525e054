"""Screenshots of the main window docked beside the simulator, 420 × 700, in each theme, under
Xvfb with the mock source running:

    python3 e2e/docked_shots.py docs

writes main-window-docked-night.png, main-window-docked-day.png and main-window-docked-nvg.png.
"""

import sys

from main_window_shots import shoot_sizes

WIDTH, HEIGHT = 420, 700


def main(folder):
    shoot_sizes(folder, [(WIDTH, HEIGHT)], lambda theme, *_: f"main-window-docked-{theme}.png")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
