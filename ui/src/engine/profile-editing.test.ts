// Making, deleting and editing aircraft, always on the pilot's own copy.

import { describe, expect, it } from "vitest";
import { builtInIds, checklistFixture, ids, profile } from "./checklist-fixture";
import { defaultAircraft } from "./library";
import { itemsReading } from "./profile-editing";

const fixture = checklistFixture();
const { storeWith, lastDocument } = fixture;

describe("creating and deleting aircraft", () => {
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
    expect(fixture.medium.writes).toEqual([]);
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

  it("creates one named and coded for a loaded aircraft, trimmed and cut to a short text", () => {
    const store = storeWith();
    store.createAircraft({ name: " Boeing 737-800X ", icao: "B738" });
    expect(store.selectedAircraft).toMatchObject({ name: "Boeing 737-800X", icao: "B738" });
    store.createAircraft({ name: "x".repeat(300), icao: "  " });
    expect(store.selectedAircraft.name).toHaveLength(200);
    expect(store.selectedAircraft).not.toHaveProperty("icao");
  });

  it("sets and clears the extra match entries on the pilot's copy", () => {
    const store = storeWith();
    store.updateMatch(["B737", "Zibo"]);
    expect(store.selectedAircraft.match).toEqual(["B737", "Zibo"]);
    expect(store.customAircraft.map((made) => made.id)).toContain(store.selectedAircraft.id);
    store.updateMatch([]);
    expect(store.selectedAircraft).not.toHaveProperty("match");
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

describe("an aircraft's own variables", () => {
  const fuel = { key: "fuel.left", label: "Left fuel", unit: "gal", xplane: "sim/fuel[0]" };
  const rule = (variable: string) => ({ variable, op: "gt" as const, value: 5 });
  const rules = (store: ReturnType<typeof storeWith>) =>
    store.selectedPhase.items.map((item) => item.autoCheck);

  /** An aircraft with one variable and three items: two read it, one inside an "any". */
  function storeWithFuel() {
    const store = storeWith({
      customAircraft: [profile("m", ["p"], ["a", "b", "c"])],
      selectedAircraftId: "m",
      selectedPhaseId: "p",
    });
    store.addVariable(fuel);
    store.setItemAutoCheck("a", rule("fuel.left"));
    store.setItemAutoCheck("b", { op: "any", rules: [rule("gear.down"), rule("fuel.left")] });
    store.setItemAutoCheck("c", rule("speed.ias"));
    return store;
  }

  it("adds a variable tidied, in document order, to a built-in's copy", () => {
    const store = storeWith();
    expect(store.addVariable({ msfs: " FUEL LEFT QUANTITY ", label: "", key: " fuel.left" })).toBe(
      undefined,
    );
    expect(store.customAircraft).toHaveLength(1);
    expect(store.selectedAircraft.variables).toEqual([
      { key: "fuel.left", msfs: "FUEL LEFT QUANTITY" },
    ]);
    expect(Object.keys(store.selectedAircraft.variables![0])).toEqual(["key", "msfs"]);
  });

  it.each([
    ["an empty key", { key: "", xplane: "a" }, "keyForm"],
    ["a key with a space", { key: "fuel left", xplane: "a" }, "keyForm"],
    ["a key with an accent", { key: "carburant.é", xplane: "a" }, "keyForm"],
    ["a 65-character key", { key: "k".repeat(65), xplane: "a" }, "keyForm"],
    ["a standard key", { key: "gear.down", xplane: "a" }, "keyStandard"],
    ["a key taken", { key: "fuel.left", xplane: "a" }, "keyTaken"],
    ["no address", { key: "k", label: "K" }, "noAddress"],
    ["only blank addresses", { key: "k", xplane: " ", msfs: "" }, "noAddress"],
    ["an X-Plane address with a tab", { key: "k", xplane: "a\tb" }, "xplaneAddress"],
    ["a 400-character X-Plane address", { key: "k", xplane: "a".repeat(400) }, "xplaneAddress"],
    ["an X-Plane address with a space", { key: "k", xplane: "sim/a b" }, "xplaneAddress"],
    ["an MSFS address not starting with a letter", { key: "k", msfs: "1 ENG" }, "msfsAddress"],
    ["an MSFS address with an accent", { key: "k", msfs: "CARBURANT É" }, "msfsAddress"],
    ["a 256-character MSFS address", { key: "k", msfs: "A".repeat(256) }, "msfsAddress"],
    ["a long label", { key: "k", msfs: "A", label: "l".repeat(201) }, "textLong"],
  ])("refuses %s and changes nothing", (_, variable, refusal) => {
    const store = storeWithFuel();
    expect(store.addVariable(variable)).toBe(refusal);
    expect(store.selectedAircraft.variables).toEqual([fuel]);
  });

  it("accepts the longest key and addresses, and refuses the variable after the most", () => {
    const store = storeWith();
    const longest = {
      key: "K._-9".repeat(12) + "abcd",
      xplane: "a".repeat(395) + "[12]",
      msfs: "A".repeat(251) + "|rpm",
    };
    expect(store.addVariable(longest)).toBe(undefined);
    expect(store.addVariable({ key: "door", msfs: "L:DOOR_OPEN|bool" })).toBe(undefined);
    const many = Array.from({ length: 998 }, (_, n) => ({ key: `v${n}`, xplane: "x" }));
    store.selectedAircraft.variables!.push(...many);
    expect(store.addVariable({ key: "one.more", xplane: "x" })).toBe("tooMany");
    expect(store.selectedAircraft.variables).toHaveLength(1000);
  });

  it("counts the items whose rules read a variable, inside groups too", () => {
    const store = storeWithFuel();
    expect(itemsReading(store.selectedAircraft, "fuel.left")).toBe(2);
    expect(itemsReading(store.selectedAircraft, "gear.down")).toBe(1);
    expect(itemsReading(store.selectedAircraft, "oil.temp")).toBe(0);
  });

  it("updates a variable, carrying a new key into the rules, and refuses a clash", () => {
    const store = storeWithFuel();
    store.addVariable({ key: "fuel.right", msfs: "FUEL RIGHT QUANTITY" });
    expect(store.updateVariable("fuel.left", { ...fuel, key: "fuel.right" })).toBe("keyTaken");
    expect(store.updateVariable("fuel.left", { key: "fuel.left", xplane: "sim/fuel[1]" })).toBe(
      undefined,
    );
    expect(store.selectedAircraft.variables![0]).toEqual({
      key: "fuel.left",
      xplane: "sim/fuel[1]",
    });

    expect(store.updateVariable("fuel.left", { ...fuel, key: "fuel.main" })).toBe(undefined);
    expect(rules(store)).toEqual([
      rule("fuel.main"),
      { op: "any", rules: [rule("gear.down"), rule("fuel.main")] },
      rule("speed.ias"),
    ]);
    expect(store.selectedAircraft.variables!.map((variable) => variable.key)).toEqual([
      "fuel.main",
      "fuel.right",
    ]);
  });

  it("removes a variable and keeps the rules that read it; the last one takes the list along", () => {
    const store = storeWithFuel();
    const before = rules(store);
    store.removeVariable("fuel.left");
    expect(store.selectedAircraft).not.toHaveProperty("variables");
    expect(rules(store)).toEqual(before);
  });
});
