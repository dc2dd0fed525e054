"""Importing through the real window: a backup archive, rules that can never tick, undo."""

import json
import unittest
import zipfile

from harness import wait_for
from main_window import FreshWindowTest, button

ARCHIVE = "quilmora-avions.zip"


DIALOG = "//*[@role='dialog']"


def profile(profile_id, name, label, rule=None):
    item = {"id": "i1", "label": label, "action": "SET"}
    if rule is not None:
        item["autoCheck"] = rule
    return {"id": profile_id, "name": name, "phases": [{"id": "p1", "name": "Taxi", "items": [item]}]}


class ImportWorkflowTest(FreshWindowTest):
    def setUp(self):
        super().setUp()
        self.downloads = self.workspace.root / "home" / "Downloads"

    def open_settings_dialog(self, label):
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button(label))

    def import_text(self, document):
        self.open_settings_dialog("Import")
        self.page.type_path(DIALOG + "//textarea", json.dumps(document, ensure_ascii=False))
        self.page.click_path(DIALOG + button("Import"))

    def dialog_open(self):
        return self.session.execute("return document.querySelector('[role=dialog]') !== null;")

    def export_all(self, file_name):
        self.open_settings_dialog("Export")
        self.page.click_path(DIALOG + "//button[contains(normalize-space(), '(.zip)')]")
        saved = self.downloads / file_name
        wait_for(lambda: saved.exists() and zipfile.is_zipfile(saved), 30, f"{file_name} saved")
        self.page.click_path(DIALOG + "//button[@title='Close']")
        with zipfile.ZipFile(saved) as archive:
            return saved, {name: archive.read(name) for name in archive.namelist()}

    def test_a_backup_imported_after_changes_brings_the_library_back(self):
        self.import_text(profile("mine", "Mine", "Before"))
        wait_for(lambda: not self.dialog_open(), 20, "the dialog to close after the import")
        saved, exported = self.export_all(ARCHIVE)
        self.assertIn("mine.json", exported)
        self.assertIn("c172.json", exported)

        # Changes after the backup: the pilot's own profile and a built-in replaced.
        self.import_text(profile("mine", "Mine", "After"))
        self.page.find_path("//*[@data-testid='import-replace-warning']")
        self.page.click_path(DIALOG + button("Replace"))
        wait_for(lambda: not self.dialog_open(), 20, "the replacement")
        self.import_text(profile("c172", "Changed 172", "Changed"))
        wait_for(lambda: not self.dialog_open(), 20, "the second import")

        self.open_settings_dialog("Import")
        self.page.type_path(DIALOG + "//input[@type='file']", str(saved))
        self.page.find_path("//*[@data-testid='import-archive']")
        self.page.click_path(DIALOG + button("Import"))
        warning = self.page.find_path("//*[@data-testid='import-replace-warning']")
        self.assertIsNotNone(warning)
        self.assertIn("Changed 172", self.page.text("import-replace-warning"))
        self.page.click_path(DIALOG + button("Replace"))
        self.page.find_path("//*[@data-testid='import-report']")
        self.assertIn(f"Aircraft imported: {len(exported)}.", self.page.text("import-report"))
        self.page.click_path(DIALOG + "//button[@title='Close']")

        _, again = self.export_all("quilmora-avions-1.zip")
        self.assertEqual(again, exported)

    def test_a_rule_on_an_unknown_variable_is_reported_and_marked_in_the_editor(self):
        self.import_text(profile("nav", "Night trainer", "Nav lights",
                                 {"variable": "light.nav", "op": "truthy"}))
        self.page.find_path("//*[@data-testid='import-rule-reports']")
        self.assertEqual(self.page.text("import-rule-reports"),
                         "• Night trainer › Taxi › Nav lights: unknown variable “light.nav”")
        # Imported all the same, its rule kept as written.
        wait_for(lambda: self.stored_checklist().get("selectedAircraftId") == "nav", 20,
                 "the import to be stored")
        rule = self.stored_checklist()["customAircraft"][0]["phases"][0]["items"][0]["autoCheck"]
        self.assertEqual(rule, {"variable": "light.nav", "op": "truthy"})

        self.page.click_path(DIALOG + "//button[@title='Close']")
        self.page.click_path(button("Edit"))
        self.page.find_path("//*[@data-item-id='i1']//*[@data-testid='broken-rule']")
        self.assertEqual(self.session.execute(
            "return document.querySelector('[data-item-id=\"i1\"] [data-testid=\"broken-rule\"]')"
            ".title;"), "unknown variable “light.nav”")

    def test_undo_after_an_import_that_replaced_a_profile_puts_it_back(self):
        self.import_text(profile("mine", "Mine", "Before"))
        wait_for(lambda: not self.dialog_open(), 20, "the first import")
        wait_for(lambda: self.stored_checklist().get("customAircraft"), 20, "the profile stored")
        before = self.stored_checklist()["customAircraft"]

        self.import_text(profile("c172", "Changed 172", "Changed"))
        wait_for(lambda: not self.dialog_open(), 20, "the import of c172")
        self.assertEqual(self.page.text("undo-text"), "“Cessna 172” replaced by the import.")
        self.page.click_path("//*[@data-testid='undo-button']")
        wait_for(lambda: self.stored_checklist().get("customAircraft") == before, 20,
                 "the built-in listed again")
        # The selection goes back too, to the profile selected before the import.
        wait_for(lambda: "Mine" in (self.page.selected_aircraft() or ""), 20,
                 "the selection before the import")


if __name__ == "__main__":
    unittest.main(verbosity=2)
