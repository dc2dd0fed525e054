"""Screenshots of the main window docked beside the simulator, at 380 × 600 and 420 × 900, in
each theme, under Xvfb with the mock source running:

    python3 e2e/docked_shots.py docs

writes main-window-380x600-night.png, main-window-380x600-day.png, main-window-380x600-nvg.png
and the same at 420x900.
"""

import sys

from main_window_shots import shoot_sizes

SIZES = [(380, 600), (420, 900)]


def main(folder):
    shoot_sizes(folder, SIZES,
                lambda theme, width, height: f"main-window-{width}x{height}-{theme}.png")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
