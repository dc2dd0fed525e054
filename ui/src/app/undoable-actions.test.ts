import { afterEach, expect, it } from "vitest";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { catalogue } from "../catalogue/catalogue.svelte";
import { ChecklistStore, checklistKey } from "../engine/checklist.svelte";
import { UndoableActions } from "./undoable-actions";
import { UndoNotice } from "./undo-notice.svelte";

afterEach(() => catalogue.setLanguage("en"));

const tick = { value: true, base: false };

function setUp(stored: unknown) {
  const medium = new MemoryTexts();
  medium.texts.set(checklistKey, JSON.stringify(stored));
  const checklist = new ChecklistStore({ storage: documentStorage(medium) });
  // A timer that never fires: these tests undo within the delay.
  const notice = new UndoNotice({ timer: () => () => {} });
  return { checklist, notice, actions: new UndoableActions(checklist, notice) };
}

const stored = {
  manualChecks: { "c172:before-start:preflight": tick, "c172:before-takeoff:trim": tick },
  hiddenDefaults: ["c152", "pa28"],
};

it.each([
  [
    "Uncheck all",
    (a: UndoableActions) => a.uncheckPhase(),
    "Phase “Before Engine Start” unchecked.",
  ],
  ["Reset", (a: UndoableActions) => a.resetAircraft(), "All phases of “Cessna 172” unchecked."],
  ["a deletion", (a: UndoableActions) => a.deleteAircraft("c172"), "“Cessna 172” deleted."],
  [
    "one restore",
    (a: UndoableActions) => a.restoreBuiltIns(["pa28"]),
    "“Piper PA-28 Archer” restored as shipped.",
  ],
  [
    "restore all",
    (a: UndoableActions) => a.restoreBuiltIns(["c152", "pa28"]),
    "Built-in aircraft restored as shipped: 2.",
  ],
])("%s names what it did, and its Undo gives the document back", (_case, act, text) => {
  const { checklist, notice, actions } = setUp(stored);
  act(actions);
  expect(notice.text).toBe(text);
  notice.undo();
  expect(Object.fromEntries(checklist.manualChecks)).toEqual(stored.manualChecks);
  expect([checklist.hiddenDefaults, checklist.selectedAircraftId]).toEqual([
    ["c152", "pa28"],
    "c172",
  ]);
});

it("offers nothing when the action took nothing, and keeps the offer before", () => {
  const { checklist, notice, actions } = setUp(stored);
  actions.deleteAircraft("c172");
  expect(checklist.selectedAircraftId).toBe("da40");
  actions.uncheckPhase();
  actions.resetAircraft();
  actions.restoreBuiltIns(["b738"]);
  expect(notice.text).toBe("“Cessna 172” deleted.");
});

it("names the phase as it was, in the language of the moment", () => {
  const { checklist, notice, actions } = setUp(stored);
  actions.uncheckPhase();
  checklist.renamePhase("Renamed");
  catalogue.setLanguage("fr");
  expect(notice.text).toBe("Phase « Before Engine Start » décochée.");
});
