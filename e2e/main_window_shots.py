"""Screenshots of the main window in each theme at 1280 × 800 and 400 × 700, under Xvfb with the
mock source running:

    python3 e2e/main_window_shots.py /tmp/shots

writes night-1280x800.png, day-1280x800.png, nvg-1280x800.png and the same at 400x700.
"""

import sys
from pathlib import Path

from harness import application, wait_for
from main_window import MainWindow

SIZES = [(1280, 800), (400, 700)]
ESCAPE = "\ue00c"
THEMES = ["night", "day", "nvg"]


def window_geometry(display, window):
    """Position and size of the window on the screen, from xdotool."""
    lines = display.x11(["xdotool", "getwindowgeometry", window]).splitlines()
    position = next(line for line in lines if "Position:" in line).split()[1].split(",")
    size = next(line for line in lines if "Geometry:" in line).split()[-1].split("x")
    return int(position[0]), int(position[1]), int(size[0]), int(size[1])


def settle(session):
    """Waits until no colour fade or layout change is running."""
    wait_for(lambda: session.execute(
        "return document.getAnimations().every((a) => !(a instanceof CSSTransition));"),
        10, "the fades to end")


def shoot(display, window, path):
    display.x11(["import", "-window", window, str(path)])


def choose_theme(main_window, theme):
    """Chooses the theme as the pilot would: in a compact window the choices are in a menu."""
    session = main_window.session
    in_menu = session.execute(
        "return document.querySelector('[data-testid=\"theme-menu\"]') !== null;")
    if in_menu:
        main_window.click('[data-testid="theme-menu"] > button')
    main_window.click(f'[data-testid="theme-selector"] .{theme}')
    if in_menu:
        main_window.press(ESCAPE)
    wait_for(lambda: session.execute(
        "return document.documentElement.dataset.theme;") == theme, 10, "the theme")


def show_each_tick_source(main_window):
    """Answers the first start's question with the demo and ticks the first row by hand, so that
    the shots show the mock's ticks beside the pilot's."""
    if main_window.session.execute(
            "return document.querySelector('[data-testid=\"sim-choice-mock\"]') !== null;"):
        main_window.click('[data-testid="sim-choice-mock"]')
    main_window.click("[data-item='preflight']")
    wait_for(lambda: main_window.ticked("preflight"), 10, "the hand tick")


def shoot_sizes(folder, sizes, name):
    """One screenshot per size and theme, each saved as `name(theme, width, height)` in `folder`."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    with application() as (display, session):
        main_window = MainWindow(session)
        window = wait_for(display.app_window, 20, "the window")
        main_window.wait_for_mock_tick()
        show_each_tick_source(main_window)
        for width, height in sizes:
            display.x11(["xdotool", "windowsize", window, str(width), str(height)])
            wait_for(lambda: window_geometry(display, window)[2:] == (width, height), 10,
                     "the window's new size")
            wait_for(lambda: session.execute("return innerWidth;") == width, 10,
                     "the page to follow")
            for theme in THEMES:
                choose_theme(main_window, theme)
                settle(session)
                shoot(display, window, folder / name(theme, width, height))


def main(folder):
    shoot_sizes(folder, SIZES, lambda theme, width, height: f"{theme}-{width}x{height}.png")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
