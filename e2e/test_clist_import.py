"""A community checklist file through the real binary: imported through the dialog, its item
ticks from the fake X-Plane through the dataref of its condition, and its note is never ticked."""

import unittest

from fake_xplane import FakeXPlane
from harness import wait_for
from main_window import FreshWindowTest, button

DIALOG = "//*[@role='dialog']"
PUMP = "laminar/B738/fuel/fuel_tank_pos_lft1"
# Named like any text file: the dialog knows the format by its lines. CRLF, as many such files.
CLIST = "\r\n".join([
    "# Before start, left side",
    "sw_checklist:Test 738 Before start:Before start",
    "sw_itemvoid:FUEL",
    f"sw_item:Left fuel pump|ON:{PUMP}:1",
    "sw_item:Seat belts|ON",
    "",
])


class ClistImportTest(FreshWindowTest):
    def test_an_imported_clist_item_ticks_from_its_dataref(self):
        path = self.workspace.root / "checklist.txt"
        path.write_bytes(CLIST.encode())
        self.page.click_path("//*[@data-testid='settings-menu']//button")
        self.page.click_path(button("Import"))
        self.page.type_path(DIALOG + "//input[@type='file']", str(path))
        # The file is read before the button takes it.
        self.page.find_path("//*[@data-testid='import-files']")
        self.page.click_path(DIALOG + button("Import"))
        wait_for(lambda: self.stored_checklist().get("selectedAircraftId") == "test-738-before-start",
                 20, "the imported aircraft selected")
        self.page.click_path(DIALOG + "//button[@title='Close']")
        self.assertFalse(self.page.ticked("item-2"))

        simulator = FakeXPlane(datarefs={PUMP: 0.0})
        self.addCleanup(simulator.close)
        self.page.choose_source("xplane")
        wait_for(lambda: simulator.subscribed_to(PUMP), 20, "the core to subscribe to the dataref")
        simulator.set(PUMP, 1.0)
        wait_for(lambda: self.page.ticked("item-2"), 20, "the fuel pump to tick")
        self.assertFalse(self.page.ticked("item-1"), "a note is never ticked")


if __name__ == "__main__":
    unittest.main(verbosity=2)
