"""The real window from its mapping to the page's first frame: covered in the saved theme's
colour, never showing the desktop behind it."""

import json
import re
import subprocess
import time
import unittest

from harness import BINARY, Display, Workspace, kill_tree, wait_for

NVG_BACKGROUND = (0x08, 0x00, 0x00)


def looks_nvg(colour):
    """The NVG theme draws in reds on near black: red leads, whatever glow lies under the point."""
    red, green, blue = colour
    return red > 0 and red > green and red > blue


class FirstFrameTest(unittest.TestCase):
    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.display = Display(self.workspace)
        self.addCleanup(self.display.close)
        self.log = self.workspace.app_folder / "logs" / "Quilmora.log"

    def start(self, theme, settings=None):
        folder = self.workspace.app_folder
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "theme.json").write_text(json.dumps({"theme": theme}))
        if settings:
            (folder / "settings.json").write_text(json.dumps(settings))
        app = self.workspace.spawn([str(BINARY)], "app")
        self.addCleanup(lambda: (kill_tree(app.pid), app.wait(timeout=10)))
        window = wait_for(self.display.app_window, 30, "the window", interval=0.005)
        geometry = self.display.x11(["xdotool", "getwindowgeometry", window])
        x, y = (int(value) for value in re.search(r"Position: (\d+),(\d+)", geometry).groups())
        return [(x + 40, y + 120), (x + 300, y + 400)]

    def colour(self, point):
        text = subprocess.run(["import", "-silent", "-window", "root", "-crop", "1x1+%d+%d" % point,
                               "-depth", "8", "txt:-"], env=self.workspace.env,
                              capture_output=True, text=True, timeout=20).stdout
        hex_colour = re.search(r"#([0-9A-Fa-f]{6})", text).group(1)
        return tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))

    def shown(self):
        return self.log.exists() and "main view shown" in self.log.read_text()

    def test_the_saved_nvg_theme_is_all_the_window_ever_shows(self):
        points = self.start("nvg")
        before_shown, after_shown, shown_at = [], [], None
        while shown_at is None or time.monotonic() < shown_at + 1:
            if shown_at is None and self.shown():
                shown_at = time.monotonic()
            samples = before_shown if shown_at is None else after_shown
            samples.extend(self.colour(point) for point in points)
            self.assertLess(len(before_shown), 2000, "the page never said it was shown")
        self.assertGreaterEqual(len(before_shown), 2, "too fast to see the start")
        self.assertEqual(before_shown[0], NVG_BACKGROUND)
        for colour in before_shown + after_shown:
            self.assertTrue(looks_nvg(colour), f"a frame not in the NVG colours: {colour}")


if __name__ == "__main__":
    unittest.main()
