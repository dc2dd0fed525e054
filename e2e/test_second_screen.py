"""The interface served to browsers: pairing, refusals, and one flight on every screen."""

import http.server
import threading
import unittest

from browser import ANDROID_PHONE, Browser, ServedCore
from harness import BINARY, Display, Session, Workspace, free_port, wait_for
from main_window import MainWindow

# The bar for a tick to reach the other screen, from the click.
SHARED_TICK_DEADLINE = 1.0


def quiet_files(folder):
    """A handler serving `folder` without a line per request."""

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args):
            super().__init__(*args, directory=str(folder))

        def log_message(self, *args):
            pass

    return Handler


class ServedCoreTest(unittest.TestCase):
    """`--headless --serve` with Chromium as the browsers of a phone and of strangers."""

    def setUp(self):
        self.workspace = Workspace()
        self.core = ServedCore(self.workspace, [str(BINARY), "--headless", "--serve", "127.0.0.1:0"])
        self.browsers = []

    def tearDown(self):
        for browser in self.browsers:
            browser.close()
        self.core.close()
        self.workspace.remove()

    def browser(self, name, phone=False, identity=None):
        browser = Browser(self.workspace, name, phone, identity)
        self.browsers.append(browser)
        return browser

    def paired_phone(self):
        phone = self.browser("phone", phone=True)
        phone.open(self.core.pairing_url())
        return phone, MainWindow(phone)

    def test_a_paired_phone_shows_the_checklist_and_a_used_or_revoked_pairing_admits_no_one(self):
        url = self.core.pairing_url()
        phone = self.browser("phone", phone=True)
        phone.open(url)
        checklist = MainWindow(phone)
        checklist.wait_for_mock_tick()

        stranger = self.browser("stranger")
        stranger.open(url)
        wait_for(lambda: stranger.shown("pairing-failed"), 20, "the used pairing link refused")
        stranger.open(self.core.url)
        wait_for(lambda: stranger.shown("pairing-needed"), 20, "an unpaired browser turned away")
        self.assertFalse(stranger.shown("main-view"))

        device = self.core.call("paired_devices")["value"][0]
        self.assertTrue(self.core.call("revoke_device", {"id": device["id"]})["ok"])
        wait_for(lambda: phone.shown("pairing-needed"), 20, "the revoked phone turned away")

    def type_code(self, browser, digits):
        """Types `digits` on the pairing page, as a pilot without a camera would."""
        wait_for(lambda: browser.execute(
            "const pair = document.querySelector('[data-testid=\"pair\"]');"
            "return pair !== null && !pair.disabled;"), 20, "the pairing page, ready for a code")
        browser.execute("""
            const field = document.querySelector('[data-testid="pairing-code"]');
            field.value = arguments[0];
            field.dispatchEvent(new Event("input", {bubbles: true}));
            document.querySelector('[data-testid="pair"]').click();""", digits)

    def test_a_phone_without_a_camera_pairs_by_typing_the_six_digits_under_its_own_name(self):
        offer = self.core.call("pair_device")["value"]
        short_code = offer["shortCode"]
        self.assertRegex(short_code, r"^\d{6}$")
        self.assertEqual(offer["shortCodeExpiresIn"], 120)

        phone = self.browser("phone", phone=True, identity=ANDROID_PHONE)
        phone.open(self.core.url)  # the plain address, typed in
        self.type_code(phone, f"{short_code[:3]} {short_code[3:]}")
        MainWindow(phone).wait_for_mock_tick()
        self.core.wait_for_event("pairing-changed", lambda offer: offer == {
            "link": False, "shortCode": False})
        devices = self.core.call("paired_devices")["value"]
        self.assertEqual([device["name"] for device in devices], ["Chrome on Pixel 8"])

        # The same kind of phone again, by the link this time: numbered apart.
        other = self.browser("other-phone", phone=True, identity=ANDROID_PHONE)
        other.open(self.core.pairing_url())
        MainWindow(other)
        devices = self.core.call("paired_devices")["value"]
        self.assertEqual(sorted(device["name"] for device in devices),
                         ["Chrome on Pixel 8", "Chrome on Pixel 8 2"])

    def test_five_wrong_codes_from_anyone_retire_the_six_digits_but_not_the_link(self):
        offer = self.core.call("pair_device")["value"]
        wrong = "000000" if offer["shortCode"] != "000000" else "111111"
        guesser = self.browser("guesser")
        guesser.open(self.core.url)
        for attempt in range(5):
            self.type_code(guesser, wrong)
            wait_for(lambda: guesser.shown("pairing-code-problem"), 20, f"wrong try {attempt + 1}")
        self.core.wait_for_event("pairing-changed", lambda offer: offer == {
            "link": True, "shortCode": False})

        self.type_code(guesser, offer["shortCode"])
        wait_for(lambda: guesser.shown("pairing-code-problem"), 20, "the retired code refused")
        self.assertFalse(guesser.shown("main-view"))
        phone = self.browser("phone", phone=True)
        phone.open(offer["url"])
        MainWindow(phone)

    def test_a_paired_phone_shows_the_desktops_source_and_may_only_tick_the_flight(self):
        phone, checklist = self.paired_phone()
        checklist.wait_for_mock_tick()
        self.assertEqual(checklist.text("source-shown"), "DEMO")
        self.assertFalse(phone.shown("source-select"))
        # The page's own socket, as a script on the phone could use it.
        phone.execute("""
            window.__probe = {};
            const socket = new WebSocket(`ws://${location.host}/bridge`);
            const calls = [
              ["set_sim_source", {source: "xplane"}],
              ["set_sim_address", {source: "xplane", address: "192.0.2.9"}],
              ["storage_write", {key: "fdc:settings", text: "{}"}],
              ["storage_write", {key: "fdc:checklist", text: "{}"}],
              ["storage_set_aside", {key: "fdc:checklist", text: "x"}],
              ["paired_devices", {}],
              ["shared_documents", {}],
            ];
            socket.onmessage = (message) => {
              const answer = JSON.parse(message.data);
              if (typeof answer.id === "number") window.__probe[calls[answer.id][0] + answer.id] = answer.ok;
            };
            socket.onopen = () => calls.forEach(([cmd, args], id) =>
              socket.send(JSON.stringify({id, cmd, args})));
        """)
        wait_for(lambda: len(phone.execute("return window.__probe;")) == 7, 20, "every answer")
        answers = phone.execute("return window.__probe;")
        self.assertEqual(answers, {
            "set_sim_source0": False, "set_sim_address1": False, "storage_write2": False,
            "storage_write3": False, "storage_set_aside4": False, "paired_devices5": False,
            "shared_documents6": True})
        self.assertEqual(checklist.text("source-shown"), "DEMO")

    def test_a_page_of_another_origin_cannot_open_the_bridge_of_a_paired_browser(self):
        phone, _ = self.paired_phone()
        folder = self.workspace.root / "foreign"
        folder.mkdir()
        (folder / "index.html").write_text("<!doctype html><title>elsewhere</title>")
        foreign = http.server.ThreadingHTTPServer(("127.0.0.1", 0), quiet_files(folder))
        threading.Thread(target=foreign.serve_forever, daemon=True).start()
        try:
            # Same site as the served page (only the port differs), so the cookie goes along.
            phone.open(f"http://127.0.0.1:{foreign.server_port}/")
            outcome = phone.execute_async("""
                const [url, done] = arguments;
                const socket = new WebSocket(url);
                socket.onopen = () => done("opened");
                socket.onclose = (event) => done("closed " + event.code);""",
                self.core.url.replace("http://", "ws://") + "bridge")
        finally:
            foreign.shutdown()
            foreign.server_close()
        self.assertEqual(outcome, "closed 1006")


class WindowAndBrowserTest(unittest.TestCase):
    """The GTK window turns the second screen on; a browser pairs; ticks go both ways."""

    def setUp(self):
        self.workspace = Workspace()
        self.display = Display(self.workspace)
        self.session = Session(self.workspace)
        self.window = MainWindow(self.session)
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.close()
        self.session.close()
        self.display.close()
        self.workspace.remove()

    def window_shown(self, test_id):
        return self.session.execute(
            "const node = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
            "return node !== null && node.offsetParent !== null;", test_id)

    def test_the_window_shows_a_qr_code_only_with_a_live_code_and_clears_it_once_used(self):
        port = free_port()
        self.window.click('[data-testid="settings-menu"] button')
        self.session.execute("""
            const field = document.querySelector('[data-testid="second-screen-port"]');
            field.value = String(arguments[0]);
            field.dispatchEvent(new Event("input", {bubbles: true}));
            field.dispatchEvent(new Event("change", {bubbles: true}));
            document.querySelector('[data-testid="second-screen"] input[type=checkbox]').click();
            """, port)
        wait_for(lambda: self.window_shown("second-screen-url"), 20, "serving")
        self.assertTrue(self.window_shown("no-pairing-code"))
        self.assertFalse(self.window_shown("qr-code"))

        self.window.click('[data-testid="new-pairing-code"]')
        wait_for(lambda: self.window_shown("qr-code"), 20, "the QR code of a pairing code")
        link = self.session.execute(
            "return document.querySelector('[data-testid=\"qr-code\"]').dataset.text;")
        self.assertIn("#pair=", link)
        self.assertRegex(self.window.text("short-code").replace("\u2009", ""), r"^\d{6}$")

        self.browser = Browser(self.workspace, "tablet")
        self.browser.open(f"http://127.0.0.1:{port}/#{link.split('#', 1)[1]}")
        MainWindow(self.browser)
        wait_for(lambda: not self.window_shown("qr-code"), 20, "the used code cleared")
        self.assertFalse(self.window_shown("short-code"))
        self.assertFalse(self.window_shown("pairing-url"))
        self.assertTrue(self.window_shown("no-pairing-code"))

    def test_the_window_and_a_browser_show_the_same_ticks_both_ways(self):
        started = self.session.call("second_screen_start", {"port": free_port()})
        self.assertTrue(started["ok"], started)
        offer = self.session.call("pair_device")
        self.assertTrue(offer["ok"], offer)
        # The address names this machine on its network; loopback reaches the same server.
        port = started["value"]["port"]
        fragment = offer["value"]["url"].split("#", 1)[1]
        self.browser = Browser(self.workspace, "tablet")
        self.browser.open(f"http://127.0.0.1:{port}/#{fragment}")
        tablet = MainWindow(self.browser)

        self.window.click('[data-item="preflight"]')
        wait_for(lambda: tablet.ticked("preflight"), SHARED_TICK_DEADLINE,
                 "the window's tick on the tablet")
        tablet.click('[data-item="seats"]')
        wait_for(lambda: self.window.ticked("seats"), SHARED_TICK_DEADLINE,
                 "the tablet's tick in the window")
        # Two ticks at once, one on each screen: neither is lost to the other's write.
        self.window.click('[data-item="fuel-selector"]')
        tablet.click('[data-item="avionics-off"]')
        every_tick = ("preflight", "seats", "fuel-selector", "avionics-off")
        for screen in (self.window, tablet):
            wait_for(lambda: all(screen.ticked(item) for item in every_tick), 10,
                     "both ticks on both screens")
