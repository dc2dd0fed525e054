"""The main view of one application instance, driven through its WebDriver session."""

import json
import unittest

from harness import Display, Session, Workspace, wait_for

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class MainWindow:
    """The main view of one application instance, driven as the pilot would."""

    def __init__(self, session):
        self.session = session
        wait_for(lambda: self.session.execute(
            "return document.querySelector('[data-testid=\"main-view\"]') !== null;"),
            60, "the main view")

    def wait_for_mock_tick(self):
        """Waits until the mock source's aircraft state has ticked an item."""
        wait_for(lambda: self.session.execute(
            "return document.querySelector('.badge.auto') !== null;"),
            60, "an item ticked by the mock's aircraft state")

    def _request(self, method, path, body=None):
        return self.session._request(method, f"/session/{self.session.id}{path}", body)

    def click(self, css):
        element = self._request("POST", "/element", {"using": "css selector", "value": css})
        self._request("POST", f"/element/{element[ELEMENT]}/click", {})

    def find_path(self, xpath, timeout=20):
        """The element at `xpath` once it is there; XPath finds buttons by their text."""
        def lookup():
            found = self._request("POST", "/elements", {"using": "xpath", "value": xpath})
            return found[0][ELEMENT] if found else None

        return wait_for(lookup, timeout, xpath)

    def click_path(self, xpath):
        self._request("POST", f"/element/{self.find_path(xpath)}/click", {})

    def type_path(self, xpath, text):
        self._request("POST", f"/element/{self.find_path(xpath)}/value", {"text": text})

    def press(self, key):
        self._request("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}],
        }]})

    def ticked(self, item_id):
        return self.session.execute(
            "const row = document.querySelector(`[data-item=\"${arguments[0]}\"]`);"
            "return row ? row.getAttribute('aria-pressed') === 'true' : null;", item_id)

    def text(self, test_id):
        return self.session.execute(
            "const node = document.querySelector(`[data-testid=\"${arguments[0]}\"]`);"
            "return node ? node.innerText.trim() : null;", test_id)

    def selected_aircraft(self):
        return self.session.execute(
            "const button = document.querySelector('[data-testid=\"aircraft-select\"] button');"
            "return button ? button.textContent : null;")

    def choose_source(self, source):
        self.session.execute("""
            const select = document.querySelector('[data-testid="source-select"]');
            select.value = arguments[0];
            select.dispatchEvent(new Event("change", {bubbles: true}));""", source)


def button(label):
    """The XPath of a button by its visible text."""
    return f"//button[normalize-space()='{label}']"


class FreshWindowTest(unittest.TestCase):
    """Each test on a window of its own, started on a fresh profile, its main view shown."""

    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.display = Display(self.workspace)
        self.addCleanup(self.display.close)
        self.session = Session(self.workspace)
        self.addCleanup(lambda: self.session.close())
        # Waits for the main view, which every such test drives: without it they fail.
        self.page = MainWindow(self.session)

    def stored_checklist(self):
        """The checklist document as the core last wrote it ({} before the first write)."""
        stored = self.workspace.app_folder / "checklist.json"
        return json.loads(stored.read_text()) if stored.exists() else {}
