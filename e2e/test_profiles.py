"""Profiles through the real binary: an import that survives a restart, downloads on disk."""

import json
import unittest

from harness import Session, wait_for
from main_window import FreshWindowTest, MainWindow, button

IMPORTED = {"aircraft": "Élan 2", "phases": [{"name": "Départ", "items": [{"label": "Frein"}]}]}


class ProfilesTest(FreshWindowTest):
    def restart(self):
        self.session.close()
        self.session = Session(self.workspace)
        self.page = MainWindow(self.session)

    def stored_checklist(self):
        stored = self.workspace.app_folder / "checklist.json"
        return json.loads(stored.read_text()) if stored.exists() else {}

    def test_a_profile_imported_through_the_dialog_survives_a_restart(self):
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button("Import"))
        self.page.type_path("//*[@role='dialog']//textarea",
                            json.dumps(IMPORTED, ensure_ascii=False))
        self.page.click_path("//*[@role='dialog']" + button("Import"))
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
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button("Export"))
        shown = self.session.execute(
            "return document.querySelector('[role=dialog] textarea').value;")
        dialog_download = "//*[@role='dialog']" + button("Download")

        self.page.click_path(dialog_download)
        first = downloads / "c172.json"
        wait_for(lambda: first.exists() and first.read_text(encoding="utf-8") == shown, 30,
                 "c172.json in Downloads")
        first.write_text("kept", encoding="utf-8")

        self.page.click_path(dialog_download)
        second = downloads / "c172-1.json"
        wait_for(lambda: second.exists() and second.read_text(encoding="utf-8") == shown, 30,
                 "c172-1.json in Downloads")
        self.assertEqual(first.read_text(encoding="utf-8"), "kept")
        self.assertFalse(second.read_bytes().startswith(b"\xef\xbb\xbf"))
        # The dialog says where the file went.
        wait_for(lambda: self.page.text("download-notice") == f"Saved as {second}", 10,
                 "the saved path shown")

    def test_download_all_says_where_the_archive_went(self):
        downloads = self.workspace.root / "home" / "Downloads"
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button("Export"))
        self.page.click_path("//*[@role='dialog']" + button("Download all aircraft (.zip)"))
        archive = downloads / "quilmora-avions.zip"
        wait_for(lambda: archive.exists() and archive.stat().st_size > 0, 30, "the archive saved")
        wait_for(lambda: self.page.text("download-notice") == f"Saved as {archive}", 10,
                 "the saved path shown")


if __name__ == "__main__":
    unittest.main(verbosity=2)
