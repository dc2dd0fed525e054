// The document as this screen keeps it: other screens' changes taken in, saves only of what
// changed, and the aircraft list with its selection.

import { describe, expect, it } from "vitest";
import { checklistKey } from "./checklist.svelte";
import { builtInIds, checklistFixture, ids, profile } from "./checklist-fixture";

const fixture = checklistFixture();
const { storeWith, lastDocument } = fixture;

describe("a change from another screen", () => {
  it("replaces the profiles, overrides and selection in place, without writing", () => {
    const store = storeWith({ selectedAircraftId: "c172" });
    const mine = profile("mine", ["a", "b"], ["x", "y"]);
    fixture.medium.changeFromOutside(
      checklistKey,
      JSON.stringify({
        selectedAircraftId: "mine",
        selectedPhaseId: "b",
        manualChecks: { "mine:b:y": { value: true, base: false }, "mine:b:z": "broken" },
        customAircraft: [mine],
        hiddenDefaults: ["c152"],
      }),
    );
    expect([store.selectedAircraft.id, store.selectedPhase.id]).toEqual(["mine", "b"]);
    expect([...store.manualChecks]).toEqual([["mine:b:y", { value: true, base: false }]]);
    expect(ids(store.aircraft)).toEqual([...builtInIds.filter((id) => id !== "c152"), "mine"]);
    expect(fixture.medium.writes).toEqual([]);

    // What this screen does next is written on top of it.
    store.setManual("x", true, false);
    expect(Object.keys(lastDocument().manualChecks)).toEqual(["mine:b:y", "mine:b:x"]);
  });

  it("leaves the store untouched when only the spelling of its own document changed", () => {
    const store = storeWith();
    store.importAircraft(profile("mine", ["a"], ["x"]));
    const shown = store.customAircraft;
    const written = lastDocument();
    fixture.medium.changeFromOutside(checklistKey, JSON.stringify(written, null, 2));
    expect(store.customAircraft).toBe(shown);
    expect(fixture.medium.writes).toHaveLength(1);
  });

  it("puts aside what it cannot use, as at start", () => {
    const store = storeWith();
    fixture.medium.changeFromOutside(
      checklistKey,
      '{"selectedAircraftId":7,"customAircraft":["x"]}',
    );
    expect(fixture.medium.asides.map((aside) => aside.part)).toEqual([
      { member: "selectedAircraftId" },
      { profile: "#1" },
    ]);
    expect(store.selectedAircraftId).toBe("c172");
    expect(lastDocument()).toMatchObject({ selectedAircraftId: "c172", customAircraft: [] });
  });
});

describe("saving", () => {
  it("writes the five members in order, compact, after each change", () => {
    const store = storeWith();
    store.createAircraft();
    store.updateIdentity({ icao: "ZZZZ" });
    const text = fixture.medium.writes.at(-1)!;
    expect(Object.keys(JSON.parse(text))).toEqual([
      "selectedAircraftId",
      "selectedPhaseId",
      "manualChecks",
      "customAircraft",
      "hiddenDefaults",
    ]);
    expect(text).not.toContain("\n");
    // A field set late still comes out in document order.
    expect(Object.keys(lastDocument().customAircraft[0])).toEqual([
      "schemaVersion",
      "id",
      "name",
      "icao",
      "phases",
    ]);
    expect(fixture.medium.writes).toHaveLength(2);
  });

  it("writes nothing for what changes nothing", () => {
    const store = storeWith();
    store.selectAircraft("unknown");
    store.selectPhase("before-start");
    store.gotoPhaseOffset(-1);
    store.resetAircraft();
    store.deleteItem("none");
    store.reconcileOverrides({});
    expect(fixture.medium.writes).toHaveLength(1); // the copy that deleteItem made editable
    expect(lastDocument().customAircraft).toHaveLength(1);
  });
});

describe("the aircraft list", () => {
  it("lists an edited built-in at its place, a profile with a hidden or new id at the end", () => {
    const store = storeWith({
      hiddenDefaults: ["c152"],
      customAircraft: [profile("c152"), profile("new"), profile("pa28"), profile("new")],
    });
    expect(ids(store.aircraft)).toEqual(["c172", "pa28", ...builtInIds.slice(3), "c152", "new"]);
    expect(store.aircraft[1]).toEqual(profile("pa28"));
  });

  it("selects an aircraft with its first phase, and ignores an id that is not listed", () => {
    const store = storeWith();
    store.selectAircraft("b738");
    expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual(["b738", "preflight"]);
    store.selectAircraft("nothing");
    expect(store.selectedAircraftId).toBe("b738");
  });

  it("keeps selections that name nothing and falls back in the derived values", () => {
    const store = storeWith({ selectedAircraftId: "gone", selectedPhaseId: "gone" });
    expect([store.selectedAircraftId, store.selectedAircraft.id, store.selectedPhase.id]).toEqual([
      "gone",
      "c172",
      "before-start",
    ]);
  });

  it.each([
    ["−1 on the first phase", "before-start", -1, "before-start"],
    ["+1 on the last phase", "after-landing", 1, "after-landing"],
    ["+1 in the middle", "before-takeoff", 1, "after-landing"],
    ["−2 from the last", "after-landing", -2, "before-start"],
    ["+1 from an unknown phase", "gone", 1, "before-start"],
  ])("moves the phase selection by %s", (_case, from, step, to) => {
    const store = storeWith({ selectedPhaseId: from });
    store.gotoPhaseOffset(step);
    expect(store.selectedPhaseId).toBe(to);
  });

  it("imports under a listed id at that place, a new id at the end, and selects the import", () => {
    const store = storeWith();
    store.importAircraft(profile("b738", ["one"]));
    expect(store.aircraft[9]).toEqual(profile("b738", ["one"]));
    expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual(["b738", "one"]);
    store.importAircraft(profile("b738", ["two"]));
    expect(ids(store.customAircraft)).toEqual(["b738"]);
    expect(store.aircraft[9].phases[0].id).toBe("two");
    store.importAircraft(profile("new"));
    expect(ids(store.aircraft).at(-1)).toBe("new");
    expect(store.selectedAircraftId).toBe("new");
    expect(store.aircraft).toHaveLength(12);
  });
});
