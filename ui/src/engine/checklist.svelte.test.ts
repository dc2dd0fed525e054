import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { autoResult } from "./autocheck";
import { ChecklistStore, checklistKey } from "./checklist.svelte";
import { defaultAircraft } from "./library";
import { copyProfile, emptyAircraft, type AircraftProfile, type ChecklistPhase } from "./profile";

const builtInIds = [
  "c172",
  "c152",
  "pa28",
  "da40",
  "sr22",
  "be36",
  "c208",
  "tbm960",
  "be350",
  "b738",
  "a320",
];
const libraryText = JSON.stringify(defaultAircraft);

let medium: MemoryTexts;

function storeWith(stored?: unknown): ChecklistStore {
  if (stored !== undefined) {
    medium.texts.set(checklistKey, typeof stored === "string" ? stored : JSON.stringify(stored));
  }
  return new ChecklistStore({ storage: documentStorage(medium) });
}

const ids = (list: readonly { id: string }[]) => list.map((entry) => entry.id);
const lastDocument = () => JSON.parse(medium.writes.at(-1)!);

function profile(id: string, phaseIds = ["p1"], itemIds: string[] = []): AircraftProfile {
  const phases: ChecklistPhase[] = phaseIds.map((phaseId) => ({
    id: phaseId,
    name: phaseId.toUpperCase(),
    items: itemIds.map((itemId) => ({ id: itemId, label: itemId, action: "" })),
  }));
  return { schemaVersion: 1, id, name: id.toUpperCase(), phases };
}

beforeEach(() => {
  medium = new MemoryTexts();
});

afterEach(() => {
  expect(JSON.stringify(defaultAircraft)).toBe(libraryText);
});

describe("loading", () => {
  it("starts on a first start with the eleven built-ins and c172's first phase, writing nothing", () => {
    const store = storeWith();
    expect(ids(store.aircraft)).toEqual(builtInIds);
    expect(store.selectedAircraft.id).toBe("c172");
    expect(store.selectedPhase.id).toBe("before-start");
    expect([store.manualChecks.size, store.customAircraft, store.hiddenDefaults]).toEqual([
      0,
      [],
      [],
    ]);
    expect(medium.writes).toEqual([]);
  });

  it.each([
    ["an empty text", ""],
    ["text that is not JSON", "{nope"],
    ["a JSON array", "[]"],
    ["JSON null", "null"],
    [
      "every member null",
      {
        selectedAircraftId: null,
        selectedPhaseId: null,
        manualChecks: null,
        customAircraft: null,
        hiddenDefaults: null,
      },
    ],
    [
      "every member of the wrong type",
      {
        selectedAircraftId: 5,
        selectedPhaseId: [],
        manualChecks: [1],
        customAircraft: "x",
        hiddenDefaults: {},
      },
    ],
  ])("takes every default from %s", (_case, stored) => {
    const store = storeWith(stored);
    expect([store.selectedAircraftId, store.selectedPhaseId, ids(store.aircraft)]).toEqual([
      "c172",
      "before-start",
      builtInIds,
    ]);
    store.resetAircraft();
    store.createAircraft();
    expect(store.aircraft).toHaveLength(12);
  });

  it("drops stored entries that would break later operations and keeps the rest", () => {
    const store = storeWith({
      manualChecks: {
        "c172:before-start:seats": { value: true, base: false },
        "c172:x:y": { value: "yes" },
      },
      customAircraft: [profile("mine"), { id: "broken", name: "no phases", phases: [] }, 7],
      hiddenDefaults: ["pa28", 3],
    });
    expect([...store.manualChecks.keys()]).toEqual(["c172:before-start:seats"]);
    expect(ids(store.customAircraft)).toEqual(["mine"]);
    expect(store.hiddenDefaults).toEqual(["pa28"]);
    expect(medium.asides.map((aside) => aside.part)).toEqual([
      { profile: "no phases" },
      { profile: "#3" },
    ]);
  });

  it("loads a document with missing and unknown members, and drops the unknown at the next save", () => {
    const store = storeWith({ hiddenDefaults: ["c152"], colour: "red" });
    expect(ids(store.aircraft)).not.toContain("c152");
    store.selectPhase("before-takeoff");
    expect(medium.writes).toEqual([
      '{"selectedAircraftId":"c172","selectedPhaseId":"before-takeoff","manualChecks":{},"customAircraft":[],"hiddenDefaults":["c152"]}',
    ]);
  });

  it("hides all eleven built-ins: an empty list, the placeholder selected, nothing to edit or delete", () => {
    const store = storeWith({ hiddenDefaults: builtInIds });
    expect([store.aircraft.length, store.hasAircraft]).toEqual([0, false]);
    expect(store.selectedAircraft).toBe(emptyAircraft);
    expect(store.selectedPhase).toBe(emptyAircraft.phases[0]);
    expect(store.ensureEditable()).toBeUndefined();
    store.addPhase();
    store.renamePhase("x");
    store.deleteAircraft("c172");
    expect([store.customAircraft, medium.writes]).toEqual([[], []]);
  });

  it("restores after a restart the selection, custom profiles, hidden ids and overrides", () => {
    const before = storeWith();
    before.importAircraft(profile("mine", ["a", "b"], ["x"]));
    before.selectPhase("b");
    before.setManual("x", true, false);
    before.selectAircraft("b738");
    before.renamePhase("Prep");
    before.deleteAircraft("pa28");
    before.selectAircraft("mine");
    before.gotoPhaseOffset(1);

    const after = new ChecklistStore({ storage: documentStorage(medium) });
    for (const store of [before, after]) {
      expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual(["mine", "b"]);
      expect(ids(store.customAircraft)).toEqual(["mine", "b738"]);
      expect(store.customAircraft[1].phases[0].name).toBe("Prep");
      expect(store.hiddenDefaults).toEqual(["pa28"]);
      expect([...store.manualChecks]).toEqual([["mine:b:x", { value: true, base: false }]]);
    }
    expect(after.aircraft).toEqual(before.aircraft);
  });
});

describe("a change from another screen", () => {
  it("replaces the profiles, overrides and selection in place, without writing", () => {
    const store = storeWith({ selectedAircraftId: "c172" });
    const mine = profile("mine", ["a", "b"], ["x", "y"]);
    medium.changeFromOutside(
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
    expect(medium.writes).toEqual([]);

    // What this screen does next is written on top of it.
    store.setManual("x", true, false);
    expect(Object.keys(lastDocument().manualChecks)).toEqual(["mine:b:y", "mine:b:x"]);
  });

  it("leaves the store untouched when only the spelling of its own document changed", () => {
    const store = storeWith();
    store.importAircraft(profile("mine", ["a"], ["x"]));
    const shown = store.customAircraft;
    const written = lastDocument();
    medium.changeFromOutside(checklistKey, JSON.stringify(written, null, 2));
    expect(store.customAircraft).toBe(shown);
    expect(medium.writes).toHaveLength(1);
  });

  it("puts aside what it cannot use, as at start", () => {
    const store = storeWith();
    medium.changeFromOutside(checklistKey, '{"selectedAircraftId":7,"customAircraft":["x"]}');
    expect(medium.asides.map((aside) => aside.part)).toEqual([
      { member: "selectedAircraftId" },
      { profile: "#1" },
    ]);
    expect(store.selectedAircraftId).toBe("c172");
    expect(lastDocument()).toMatchObject({ selectedAircraftId: "c172", customAircraft: [] });
  });
});

describe("unusable stored data", () => {
  const good = profile("good", ["p"], ["i"]);
  const badLabel = {
    schemaVersion: 1,
    id: "bad-label",
    name: "Bad label",
    phases: [{ id: "p", name: "P", items: [{ id: "i", label: 5, action: "" }] }],
  };
  const tooManyItems = profile(
    "big",
    ["p"],
    Array.from({ length: 201 }, (_, n) => `i${n}`),
  );
  const deepRule = `{"id":"deep","name":"Deep","phases":[{"id":"p","name":"P","items":[{"id":"i","label":"L","action":"","autoCheck":${"[".repeat(100_000)}${"]".repeat(100_000)}}]}]}`;

  it("puts each damaged or oversized profile aside with its text, keeps the rest, and saves without them", () => {
    const text = `{"customAircraft":[${JSON.stringify(good)},${JSON.stringify(badLabel)},${JSON.stringify(tooManyItems)},${deepRule},"x"]}`;
    const store = storeWith(text);
    expect(ids(store.customAircraft)).toEqual(["good"]);
    expect(medium.asides).toEqual([
      { key: checklistKey, text: JSON.stringify(badLabel), part: { profile: "Bad label" } },
      { key: checklistKey, text: JSON.stringify(tooManyItems), part: { profile: "BIG" } },
      { key: checklistKey, text: deepRule, part: { profile: "Deep" } },
      { key: checklistKey, text: '"x"', part: { profile: "#5" } },
    ]);
    expect(medium.writes).toHaveLength(1);
    expect(ids(lastDocument().customAircraft)).toEqual(["good"]);

    // Started again from what was saved, nothing is left to put aside.
    new ChecklistStore({ storage: documentStorage(medium) });
    expect(medium.asides).toHaveLength(4);
  });

  it("puts aside each member of the wrong type under its name, and a document that is no record", () => {
    storeWith({
      selectedAircraftId: 5,
      selectedPhaseId: null,
      manualChecks: [1],
      customAircraft: { 0: good },
      hiddenDefaults: "pa28",
    });
    storeWith("[1,2]");
    expect(medium.asides).toEqual([
      {
        key: checklistKey,
        text: '{"selectedAircraftId":5}',
        part: { member: "selectedAircraftId" },
      },
      { key: checklistKey, text: '{"manualChecks":[1]}', part: { member: "manualChecks" } },
      {
        key: checklistKey,
        text: `{"customAircraft":{"0":${JSON.stringify(good)}}}`,
        part: { member: "customAircraft" },
      },
      { key: checklistKey, text: '{"hiddenDefaults":"pa28"}', part: { member: "hiddenDefaults" } },
      { key: checklistKey, text: "[1,2]" },
    ]);
  });

  it("names a profile by its name, else its id, shortened past 80 characters", () => {
    const long = "N".repeat(300);
    storeWith({ customAircraft: [{ name: " ", id: "only-id" }, { name: long }] });
    expect(medium.asides.map((aside) => aside.part)).toEqual([
      { profile: "only-id" },
      { profile: `${"N".repeat(79)}…` },
    ]);
  });

  it("keeps a hand tick on an item whose stored rule holds a member named __proto__", () => {
    const rule = '{"__proto__":{"variable":"gear.down","op":"truthy"}}';
    const text = `{"selectedAircraftId":"own","selectedPhaseId":"p","customAircraft":[{"id":"own","name":"Own","phases":[{"id":"p","name":"P","items":[{"id":"i","label":"L","action":"","autoCheck":${rule}}]}]}]}`;
    const store = storeWith(text);
    const state = { "gear.down": true };
    const [item] = store.selectedPhase.items;
    const base = autoResult(item, state);
    expect(autoResult($state.snapshot(item), state)).toBe(base);
    store.setManual("i", true, base);
    store.reconcileOverrides(state);
    expect([...store.manualChecks.keys()]).toEqual(["own:p:i"]);
  });
});

describe("saving", () => {
  it("writes the five members in order, compact, after each change", () => {
    const store = storeWith();
    store.createAircraft();
    store.updateIdentity({ icao: "ZZZZ" });
    const text = medium.writes.at(-1)!;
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
    expect(medium.writes).toHaveLength(2);
  });

  it("writes nothing for what changes nothing", () => {
    const store = storeWith();
    store.selectAircraft("unknown");
    store.selectPhase("before-start");
    store.gotoPhaseOffset(-1);
    store.resetAircraft();
    store.deleteItem("none");
    store.reconcileOverrides({});
    expect(medium.writes).toHaveLength(1); // the copy that deleteItem made editable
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

  it("creates aircraft with fresh ids, one French-named phase each, and selects the last", () => {
    const store = storeWith();
    store.createAircraft();
    store.createAircraft();
    const [first, second] = store.customAircraft;
    for (const made of [first, second]) {
      expect(made.id).toMatch(/^aircraft-[0-9a-f]{8}$/);
      expect(made).toEqual({
        schemaVersion: 1,
        id: made.id,
        name: "Nouvel avion",
        phases: [{ id: expect.stringMatching(/^phase-.{8}$/), name: "Nouvelle phase", items: [] }],
      });
    }
    expect(first.id).not.toBe(second.id);
    expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual([
      second.id,
      second.phases[0].id,
    ]);
  });

  it("deletes an edited built-in for good, with its overrides, and selects the new first aircraft", () => {
    const store = storeWith({
      manualChecks: {
        "c172:before-start:seats": { value: true, base: false },
        "c172:x:y": { value: false, base: false },
        "c1720:before-start:seats": { value: true, base: false },
        "c152:start:oil": { value: true, base: false },
      },
    });
    store.renamePhase("Avant");
    expect(ids(store.customAircraft)).toEqual(["c172"]);
    expect(store.aircraft).toHaveLength(11);
    expect(store.aircraft[0].phases[0].name).toBe("Avant");

    store.deleteAircraft("c172");
    expect(ids(store.aircraft)).toEqual(builtInIds.slice(1));
    expect([store.customAircraft, store.hiddenDefaults]).toEqual([[], ["c172"]]);
    expect([...store.manualChecks.keys()]).toEqual(["c1720:before-start:seats", "c152:start:oil"]);
    expect([store.selectedAircraftId, store.selectedPhaseId]).toEqual(["c152", "before-start"]);

    store.importAircraft(profile("c172"));
    expect(ids(store.aircraft).at(-1)).toBe("c172");
  });

  it("deletes a created aircraft and keeps the selection when another is selected", () => {
    const store = storeWith();
    store.createAircraft();
    const made = store.selectedAircraftId;
    store.selectAircraft("sr22");
    store.deleteAircraft(made);
    expect([store.aircraft.length, store.hiddenDefaults, store.selectedAircraftId]).toEqual([
      11,
      [],
      "sr22",
    ]);
  });

  it("refuses to delete the last aircraft", () => {
    const store = storeWith({ hiddenDefaults: builtInIds.slice(1) });
    store.deleteAircraft("c172");
    expect(ids(store.aircraft)).toEqual(["c172"]);
    expect(medium.writes).toEqual([]);
  });
});

describe("editing", () => {
  it("copies a built-in on the first edit, even when the edit is refused, and edits the copy after", () => {
    const store = storeWith();
    store.reorderPhases(0, 0);
    expect(store.customAircraft).toEqual([defaultAircraft[0]]);
    expect(store.customAircraft[0]).not.toBe(defaultAircraft[0]);
    expect(store.ensureEditable()).toBe(store.customAircraft[0]);
    store.renamePhase("Avant");
    expect(store.customAircraft).toHaveLength(1);
    expect(store.selectedAircraft.phases[0].name).toBe("Avant");
  });

  it("sets identity fields, an emptied one as the empty text", () => {
    const store = storeWith();
    store.updateIdentity({ name: "My 172" });
    store.updateIdentity({ author: "" });
    expect(store.selectedAircraft).toMatchObject({ name: "My 172", author: "", icao: "C172" });
  });

  it("adds a phase and selects it, renames it, and never deletes the last one", () => {
    const store = storeWith();
    store.createAircraft();
    store.addPhase();
    const added = store.selectedAircraft.phases[1];
    expect(added).toEqual({
      id: expect.stringMatching(/^phase-/),
      name: "Nouvelle phase",
      items: [],
    });
    expect(store.selectedPhaseId).toBe(added.id);
    store.renamePhase("Climb");
    expect(store.selectedPhase.name).toBe("Climb");
    store.deletePhase();
    store.deletePhase();
    expect(store.selectedAircraft.phases).toHaveLength(1);
  });

  it.each([
    ["the selected third of five", "c", ["a", "b", "d", "e"], "b"],
    ["the first", "a", ["b", "c", "d", "e"], "b"],
    ["one that does not exist", "z", ["a", "b", "c", "d", "e"], "z"],
  ])("deletes %s phase and selects the one before", (_case, selected, left, after) => {
    const store = storeWith({
      customAircraft: [profile("m", ["a", "b", "c", "d", "e"])],
      selectedAircraftId: "m",
      selectedPhaseId: selected,
    });
    store.deletePhase();
    expect([ids(store.selectedAircraft.phases), store.selectedPhaseId]).toEqual([left, after]);
  });

  it.each([
    [0, 2, "BACD"],
    [3, 1, "ADBC"],
    [0, 1, "ABCD"],
    [1, 3, "ACBD"],
    [2, 0, "CABD"],
    [0, 3, "BCAD"],
    [1, 1, "ABCD"],
    [-1, 2, "ABCD"],
    [0, 4, "ABCD"],
    [0.5, 2, "ABCD"],
  ])("reorders phases and items from %i to %i: %s", (from, to, order) => {
    const store = storeWith({
      customAircraft: [profile("m", [..."ABCD"], [..."ABCD"])],
      selectedAircraftId: "m",
      selectedPhaseId: "A",
    });
    store.reorderItems(from, to);
    expect(ids(store.selectedPhase.items).join("")).toBe(order);
    store.reorderPhases(from, to);
    expect(ids(store.selectedAircraft.phases).join("")).toBe(order);
  });

  it("adds, updates and deletes items of the selected phase", () => {
    const store = storeWith({
      customAircraft: [profile("m", ["p"], ["a", "b"])],
      selectedAircraftId: "m",
      selectedPhaseId: "p",
    });
    store.addItem();
    const added = store.selectedPhase.items[2];
    expect(added).toEqual({
      id: expect.stringMatching(/^item-.{8}$/),
      label: "Nouvel item",
      action: "",
    });
    store.updateItem("a", { action: "SET" });
    store.updateItem("b", { label: "Bee", action: "ON" });
    store.deleteItem(added.id);
    expect(store.selectedPhase.items).toEqual([
      { id: "a", label: "a", action: "SET" },
      { id: "b", label: "Bee", action: "ON" },
    ]);
  });

  it("sets and removes an item's rule", () => {
    const store = storeWith();
    const rule = {
      variable: "flaps.position",
      op: "between" as const,
      value: [5, 15] as [number, number],
    };
    store.setItemAutoCheck("preflight", rule);
    rule.value[1] = 99;
    expect(store.selectedPhase.items[0].autoCheck).toEqual({
      variable: "flaps.position",
      op: "between",
      value: [5, 15],
    });
    store.setItemAutoCheck("battery");
    expect(store.selectedPhase.items[4]).not.toHaveProperty("autoCheck");
    expect(lastDocument().customAircraft[0].phases[0].items[4]).toEqual({
      id: "battery",
      label: "Battery Master",
      action: "ON",
    });
  });
});

describe("the state watch", () => {
  it("lists each variable the rules read with the numbers they compare it with", () => {
    const store = storeWith();
    expect(store.stateWatch["flaps.position"]).toEqual([0, 8, 10, 15, 20, 22, 25]);
    expect(store.stateWatch["gear.down"]).toEqual([0]); // truthy: a number would be compared with 0
    expect(store.stateWatch["altitude.msl"]).toBeUndefined();

    const mine = profile("mine", ["p1"], ["climb", "speed"]);
    mine.phases[0].items[0].autoCheck = { variable: "altitude.msl", op: "gt", value: 3000 };
    mine.phases[0].items[1].autoCheck = { variable: "speed.ias", op: "between", value: [60, 90] };
    store.importAircraft(mine);
    expect([store.stateWatch["altitude.msl"], store.stateWatch["speed.ias"]]).toEqual([
      [3000],
      [60, 90],
    ]);
  });
});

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
    expect(medium.writes).toHaveLength(1);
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
