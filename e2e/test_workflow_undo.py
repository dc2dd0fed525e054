"""Nothing lost by one wrong click, through the real binary: undo and built-ins as shipped."""

import unittest

from harness import wait_for
from main_window import FreshWindowTest, button

# Items without a rule: only the pilot ticks them, so the mock's states leave them alone.
MANUAL_ITEMS = ["preflight", "seats"]


class WorkflowUndoTest(FreshWindowTest):
    def listed_aircraft(self):
        """The aircraft selector's entries, as the pilot reads them."""
        self.page.click_path("//*[@data-testid='aircraft-select']//button")
        names = self.session.execute(
            "return [...document.querySelectorAll('[data-testid=\"aircraft-select\"] .entry-name')]"
            ".map((name) => name.textContent);")
        self.page.press("\ue00c")  # Escape
        return names

    def test_undo_after_uncheck_all_gives_the_ticks_back(self):
        for item in MANUAL_ITEMS:
            self.page.click(f"[data-item='{item}']")
        wait_for(lambda: all(self.page.ticked(item) for item in MANUAL_ITEMS), 10,
                 "the hand ticks")
        ticked = self.stored_checklist().get("manualChecks")

        self.page.click_path(button("Uncheck all"))
        wait_for(lambda: not any(self.page.ticked(item) for item in MANUAL_ITEMS), 10,
                 "Uncheck all to take the ticks")
        self.assertEqual(self.page.text("undo-text"), "Phase “Before Engine Start” unchecked.")
        self.assertEqual(
            self.session.execute("return document.querySelector("
                                 "'[data-testid=\"undo-text\"]').getAttribute('aria-live');"),
            "polite")

        self.page.click_path(button("Undo"))
        wait_for(lambda: all(self.page.ticked(item) for item in MANUAL_ITEMS), 10,
                 "Undo to give the ticks back")
        wait_for(lambda: self.stored_checklist().get("manualChecks") == ticked, 20,
                 "the ticks stored again as they were")
        self.assertEqual(self.page.text("undo-text"), "")

    def test_a_deleted_built_in_comes_back_at_its_place_from_the_settings_menu(self):
        self.page.click_path(button("Edit"))
        self.page.click_path("//button[@title='Delete this aircraft']")
        self.page.click_path("//button[@title='Click again to confirm']")
        wait_for(lambda: self.stored_checklist().get("hiddenDefaults") == ["c172"], 20,
                 "the deletion stored")
        self.assertEqual(self.page.text("undo-text"), "“Cessna 172” deleted.")
        self.page.click_path("//*[@data-testid='undo-notice']//button[@title='Dismiss']")

        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.assertEqual(self.page.text("builtin-change"), "Cessna 172\nDELETED\nRestore")
        self.page.click_path("//*[@data-testid='builtin-change']" + button("Restore"))
        wait_for(lambda: self.stored_checklist().get("hiddenDefaults") == [], 20,
                 "the restore stored")
        self.assertEqual(self.page.text("undo-text"), "“Cessna 172” restored as shipped.")
        self.assertEqual(self.listed_aircraft()[:2], ["Cessna 172", "Cessna 152"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
