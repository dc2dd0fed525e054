// Undoing what a change took, and the built-ins brought back as shipped.

import { describe, expect, it } from "vitest";
import type { ChecklistStore } from "./checklist.svelte";
import { builtInIds, checklistFixture, ids, profile } from "./checklist-fixture";
import { defaultAircraft } from "./library";
import { copyProfile } from "./profile";

const fixture = checklistFixture();
const { storeWith, lastDocument } = fixture;

describe("undo and built-ins as shipped", () => {
  const tick = { value: true, base: false };
  const stored = {
    selectedAircraftId: "b",
    selectedPhaseId: "p2",
    manualChecks: {
      "b:p1:i": tick,
      "b:p2:i": tick,
      "b:p2:j": { value: false, base: true },
      "c172:before-start:seats": tick,
    },
    customAircraft: [profile("a"), profile("b", ["p1", "p2"], ["i", "j"]), profile("c172", ["x"])],
    hiddenDefaults: ["c152", "pa28"],
  };

  it.each([
    ["the selected phase's uncheck-all", (store: ChecklistStore) => store.resetPhase()],
    ["the selected aircraft's reset", (store: ChecklistStore) => store.resetAircraft()],
    [
      "the deletion of a profile of the pilot's own",
      (store: ChecklistStore) => store.deleteAircraft("b"),
    ],
    ["the deletion of an edited built-in", (store: ChecklistStore) => store.deleteAircraft("c172")],
    ["the deletion of a built-in", (store: ChecklistStore) => store.deleteAircraft("b738")],
  ])("undoing %s gives back the document as it was", (_case, change) => {
    const store = storeWith(stored);
    const undo = change(store)!;
    expect(lastDocument()).not.toEqual(stored);
    store.undo(undo);
    expect(lastDocument()).toEqual(stored);
  });

  it("answers no undo, and writes nothing, when there was nothing to take", () => {
    const store = storeWith({ selectedAircraftId: "c152", hiddenDefaults: builtInIds.slice(2) });
    expect(store.resetPhase()).toBeUndefined();
    expect(store.resetAircraft()).toBeUndefined();
    store.deleteAircraft("c172");
    expect(store.deleteAircraft("c152")).toBeUndefined();
    expect(store.restoreBuiltIns(["nothing"])).toBeUndefined();
    expect(fixture.medium.writes).toHaveLength(1);
  });

  it("undoing keeps what changed elsewhere since, and gives back the phase's own overrides", () => {
    const store = storeWith(stored);
    const reset = store.resetPhase()!;
    store.setManual("j", true, false);
    store.selectAircraft("a");
    store.setManual("i", true, false);
    store.undo(reset);
    expect(Object.fromEntries(store.manualChecks)).toEqual({
      ...stored.manualChecks,
      "a:p1:i": tick,
    });
    expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual(["b", "p2"]);

    const deletion = store.deleteAircraft("b")!;
    store.selectAircraft("a");
    store.renamePhase("Renamed");
    store.undo(deletion);
    expect(ids(store.customAircraft)).toEqual(["a", "b", "c172"]);
    expect(store.customAircraft[0].phases[0].name).toBe("Renamed");
    expect(store.selectedAircraftId).toBe("b");
  });

  it("lists the deleted and edited built-ins, and restores them as shipped, leaving the pilot's own", () => {
    const library = (id: string) => defaultAircraft.find((entry) => entry.id === id)!;
    const before = {
      ...stored,
      customAircraft: [
        profile("mine"),
        { ...copyProfile(library("pa28")), name: "My Archer" },
        copyProfile(library("da40")),
        profile("sr22"),
      ],
      // sr22's id is held by a profile of the pilot's own, listed at the end.
      hiddenDefaults: ["sr22", "c152"],
    };
    const store = storeWith(before);
    const changes = () => store.changedBuiltIns.map(({ profile, change }) => [profile.id, change]);
    expect(changes()).toEqual([
      ["c152", "deleted"],
      ["pa28", "edited"],
    ]);

    store.restoreBuiltIns(["c152"]);
    expect(ids(store.aircraft).slice(0, 3)).toEqual(["c172", "c152", "pa28"]);
    expect(store.aircraft[2].name).toBe("My Archer");

    const undo = store.restoreBuiltIns(changes().map(([id]) => id!))!;
    expect(changes()).toEqual([]);
    expect(store.aircraft[2]).toEqual(library("pa28"));
    expect(ids(store.customAircraft)).toEqual(["mine", "da40", "sr22"]);
    expect(store.hiddenDefaults).toEqual(["sr22"]);

    store.undo(undo);
    expect(changes()).toEqual([["pa28", "edited"]]);
    expect(lastDocument()).toEqual({ ...before, hiddenDefaults: ["sr22"] });
  });
});
