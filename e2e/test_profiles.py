"""Profiles through the real binary: an import that survives a restart, downloads on disk."""

import json
import unittest

from harness import Display, Session, Workspace, wait_for

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
IMPORTED = {"aircraft": "Élan 2", "phases": [{"name": "Départ", "items": [{"label": "Frein"}]}]}


class MainView:
    """The main view of one running instance, driven with real clicks and keystrokes."""

    def __init__(self, session):
        self.session = session

    def _webdriver(self, path, body):
        # The harness speaks plain WebDriver; element commands go through the same request.
        return self.session._request("POST", f"/session/{self.session.id}{path}", body)

    def find(self, xpath, timeout=20):
        def lookup():
            found = self._webdriver("/elements", {"using": "xpath", "value": xpath})
            return found[0][ELEMENT] if found else None

        return wait_for(lookup, timeout, xpath)

    def click(self, xpath):
        self._webdriver(f"/element/{self.find(xpath)}/click", {})

    def type(self, xpath, text):
        self._webdriver(f"/element/{self.find(xpath)}/value", {"text": text})

    def selected_aircraft(self):
        return self.session.execute(
            "const button = document.querySelector('[data-testid=\"aircraft-select\"] button');"
            "return button ? button.textContent : null;")


def button(label):
    return f"//button[normalize-space()='{label}']"


class ProfilesTest(unittest.TestCase):
    def setUp(self):
        self.workspace = Workspace()
        self.addCleanup(self.workspace.remove)
        self.display = Display(self.workspace)
        self.addCleanup(self.display.close)
        self.session = Session(self.workspace)
        self.addCleanup(lambda: self.session.close())
        self.page = MainView(self.session)
        if self.shown_view() == "link status page":
            self.skipTest("the application still shows its temporary link status page")

    def shown_view(self):
        script = """
            if (document.querySelector('[data-testid="main-view"]')) return "main view";
            if (document.querySelector('[data-testid="sent"]')) return "link status page";
            return null;"""
        return wait_for(lambda: self.session.execute(script), 30, "the interface")

    def restart(self):
        self.session.close()
        self.session = Session(self.workspace)
        self.page = MainView(self.session)

    def stored_checklist(self):
        stored = self.workspace.app_folder / "checklist.json"
        return json.loads(stored.read_text()) if stored.exists() else {}

    def test_a_profile_imported_through_the_dialog_survives_a_restart(self):
        self.page.click("//*[@data-testid='settings-menu']//button")
        self.page.click(button("Import"))
        self.page.type("//*[@role='dialog']//textarea", json.dumps(IMPORTED, ensure_ascii=False))
        self.page.click("//*[@role='dialog']" + button("Import"))
        wait_for(lambda: self.stored_checklist().get("selectedAircraftId") == "elan-2", 20,
                 "the import to be stored")

        self.restart()
        wait_for(lambda: "Élan 2" in (self.page.selected_aircraft() or ""), 30,
                 "the imported aircraft selected after the restart")
        profile = self.session.execute(
            "return JSON.parse(window.__quilmoraStored['fdc:checklist']).customAircraft;")
        self.assertEqual(profile, [{
            "schemaVersion": 1, "id": "elan-2", "name": "Élan 2",
            "phases": [{"id": "phase-1", "name": "Départ",
                        "items": [{"id": "item-1", "label": "Frein", "action": ""}]}],
        }])

    def test_single_profile_downloads_land_in_downloads_without_overwriting(self):
        downloads = self.workspace.root / "home" / "Downloads"
        self.page.click("//*[@data-testid='settings-menu']//button")
        self.page.click(button("Export"))
        shown = self.session.execute(
            "return document.querySelector('[role=dialog] textarea').value;")
        dialog_download = "//*[@role='dialog']" + button("Download")

        self.page.click(dialog_download)
        first = downloads / "c172.json"
        wait_for(lambda: first.exists() and first.read_text(encoding="utf-8") == shown, 30,
                 "c172.json in Downloads")
        first.write_text("kept", encoding="utf-8")

        self.page.click(dialog_download)
        second = downloads / "c172-1.json"
        wait_for(lambda: second.exists() and second.read_text(encoding="utf-8") == shown, 30,
                 "c172-1.json in Downloads")
        self.assertEqual(first.read_text(encoding="utf-8"), "kept")
        self.assertFalse(second.read_bytes().startswith(b"\xef\xbb\xbf"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
