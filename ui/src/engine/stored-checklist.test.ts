// Reading the stored checklist document: defaults for what is absent, and what cannot be used put
// aside with a name the notice can show.

import { describe, expect, it } from "vitest";
import { documentStorage } from "../bridge/storage";
import { ChecklistStore, checklistKey } from "./checklist.svelte";
import { builtInIds, checklistFixture, ids, profile } from "./checklist-fixture";
import { emptyAircraft } from "./profile";

const fixture = checklistFixture();
const { storeWith, lastDocument } = fixture;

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
    expect(fixture.medium.writes).toEqual([]);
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
    expect(fixture.medium.asides.map((aside) => aside.part)).toEqual([
      { profile: "no phases" },
      { profile: "#3" },
    ]);
  });

  it("loads a document with missing and unknown members, and drops the unknown at the next save", () => {
    const store = storeWith({ hiddenDefaults: ["c152"], colour: "red" });
    expect(ids(store.aircraft)).not.toContain("c152");
    store.selectPhase("before-takeoff");
    expect(fixture.medium.writes).toEqual([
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
    expect([store.customAircraft, fixture.medium.writes]).toEqual([[], []]);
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

    const after = new ChecklistStore({ storage: documentStorage(fixture.medium) });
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
    expect(fixture.medium.asides).toEqual([
      { key: checklistKey, text: JSON.stringify(badLabel), part: { profile: "Bad label" } },
      { key: checklistKey, text: JSON.stringify(tooManyItems), part: { profile: "BIG" } },
      { key: checklistKey, text: deepRule, part: { profile: "Deep" } },
      { key: checklistKey, text: '"x"', part: { profile: "#5" } },
    ]);
    expect(fixture.medium.writes).toHaveLength(1);
    expect(ids(lastDocument().customAircraft)).toEqual(["good"]);

    // Started again from what was saved, nothing is left to put aside.
    new ChecklistStore({ storage: documentStorage(fixture.medium) });
    expect(fixture.medium.asides).toHaveLength(4);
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
    expect(fixture.medium.asides).toEqual([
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

  it("keeps a profile's own variables as written, and puts aside a profile whose list is broken", () => {
    const withVariables = (id: string, variables: unknown) => ({ ...profile(id), variables });
    const kept = withVariables("kept", [
      { key: "fuel", label: "Fuel", unit: "gal", xplane: "sim/fuel[0]", msfs: "L:FUEL" },
      { key: "apu" },
    ]);
    const broken = [
      withVariables("no-list", { key: "fuel" }),
      withVariables("no-key", [{ label: "Fuel" }]),
      withVariables("twice", [{ key: "fuel" }, { key: "fuel" }]),
      withVariables("standard", [{ key: "gear.down" }]),
      withVariables("not-text", [{ key: "fuel", unit: 1 }]),
    ];
    const store = storeWith({ customAircraft: [kept, ...broken] });
    expect(store.customAircraft).toEqual([kept]);
    expect(fixture.medium.asides.map((aside) => aside.part)).toEqual(
      broken.map((entry) => ({ profile: entry.name })),
    );
    expect(lastDocument().customAircraft).toEqual([kept]);
  });

  it("names a profile by its name, else its id, shortened past 80 characters", () => {
    const long = "N".repeat(300);
    storeWith({ customAircraft: [{ name: " ", id: "only-id" }, { name: long }] });
    expect(fixture.medium.asides.map((aside) => aside.part)).toEqual([
      { profile: "only-id" },
      { profile: `${"N".repeat(79)}…` },
    ]);
  });
});
