// The rules of the listed items as the store indexes them: the watches, overrides kept against
// rules read from the stored document or reading variables the state lacks, and the selected
// aircraft's ticks kept as the state changes.

import { flushSync } from "svelte";
import { describe, expect, it } from "vitest";
import { autoResult, ChecklistProgress, type ManualCheck } from "./autocheck";
import { checklistFixture, profile } from "./checklist-fixture";
import type { AircraftProfile, AircraftState, AutoCheck, ProfileVariable } from "./profile";

const fixture = checklistFixture();
const { storeWith } = fixture;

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

    const compound: AutoCheck = {
      op: "any",
      rules: [
        { variable: "altitude.msl", op: "ge", value: 500 },
        { op: "all", rules: [{ variable: "fuel", op: "le", value: 12 }] },
      ],
    };
    store.setItemAutoCheck("climb", compound);
    expect([store.stateWatch["altitude.msl"], store.stateWatch.fuel]).toEqual([[500], [12]]);
  });
});

/** A profile whose items read the variables named, one item each, in one phase "p". */
function reading(id: string, rules: AutoCheck[], variables: ProfileVariable[]): AircraftProfile {
  const items = rules.map((autoCheck, n) => ({ id: `i${n}`, label: "", action: "", autoCheck }));
  return { schemaVersion: 1, id, name: id, variables, phases: [{ id: "p", name: "P", items }] };
}

const over = (variable: string, value = 0): AutoCheck => ({ variable, op: "gt", value });

describe("the variable watch", () => {
  it("lists the selected aircraft's own variables its rules read, with an address, in its order", () => {
    const store = storeWith();
    expect(store.variableWatch).toEqual([]);
    const variables = [
      { key: "unread", xplane: "sim/unread" },
      { key: "apu", label: "APU", unit: "%", msfs: "L:APU_N|percent" },
      { key: "nowhere" },
      { key: "fuel", xplane: "sim/fuel[0]", msfs: "FUEL TANK LEFT MAIN QUANTITY|gallons" },
    ];
    const fuelOrApu: AutoCheck = { op: "any", rules: [over("fuel"), over("apu")] };
    store.importAircraft(reading("a", [fuelOrApu, over("nowhere")], variables));
    store.importAircraft(reading("b", [over("oil")], [{ key: "oil", xplane: "sim/oil" }]));
    const seen: unknown[] = [];
    const stop = $effect.root(() => {
      $effect(() => {
        seen.push(store.variableWatch);
      });
    });
    flushSync();
    store.selectAircraft("a");
    flushSync();
    store.setItemAutoCheck("i0", over("unread"));
    flushSync();
    store.selectAircraft("c172");
    flushSync();
    stop();
    expect(seen).toEqual([
      [{ key: "oil", xplane: "sim/oil" }],
      [
        { key: "apu", msfs: "L:APU_N|percent" },
        { key: "fuel", xplane: "sim/fuel[0]", msfs: "FUEL TANK LEFT MAIN QUANTITY|gallons" },
      ],
      [{ key: "unread", xplane: "sim/unread" }],
      [],
    ]);
  });
});

describe("overrides and variables the state lacks", () => {
  it("judges an override only by a state that holds every variable its rule reads", () => {
    const fuelOrGear: AutoCheck = { op: "any", rules: [over("fuel"), over("flaps.position")] };
    const store = storeWith({
      selectedAircraftId: "a",
      customAircraft: [reading("a", [over("fuel"), fuelOrGear], [{ key: "fuel", xplane: "f" }])],
      manualChecks: {
        "a:p:i0": { value: false, base: true },
        "a:p:i1": { value: false, base: true },
      },
    });
    const kept = () => [...store.manualChecks.keys()];
    // Not watched yet, or not received yet: the unticks stay.
    store.reconcileOverrides({ "flaps.position": 0 });
    expect(kept()).toEqual(["a:p:i0", "a:p:i1"]);
    // Received, and still what the pilot unticked against.
    store.reconcileOverrides({ fuel: 5, "flaps.position": 0 });
    expect(kept()).toEqual(["a:p:i0", "a:p:i1"]);
    store.reconcileOverrides({ fuel: 0, "flaps.position": 0 });
    expect(kept()).toEqual([]);
  });
});

describe("the selected aircraft's ticks", () => {
  it("count as an item by item count does, through states, overrides and edits", () => {
    const rules: AutoCheck[] = [
      over("fuel", 10),
      { variable: "gear.down", op: "truthy" },
      {
        op: "all",
        rules: [over("fuel", 20), { variable: "parkingBrake", op: "eq", value: false }],
      },
      { op: "any", rules: [{ variable: "flaps.position", op: "le", value: 5 }, over("apu", 50)] },
      { variable: "flaps.position", op: "between", value: [0, 10] },
    ];
    const mine = reading("a", rules, [
      { key: "fuel", xplane: "f" },
      { key: "apu", msfs: "A" },
    ]);
    // A second phase whose ids repeat the first's: an override's key names an item of each.
    mine.phases.push({ ...mine.phases[0], name: "Again" });
    const store = storeWith({
      selectedAircraftId: "a",
      selectedPhaseId: "p",
      customAircraft: [mine],
    });
    let state: AircraftState = {};
    const sim = {
      get aircraft() {
        return state;
      },
    };
    const kept = new ChecklistProgress({ checklist: store, sim });
    const counted = new ChecklistProgress({
      checklist: {
        get selectedAircraftId() {
          return store.selectedAircraftId;
        },
        get manualChecks(): ReadonlyMap<string, ManualCheck> {
          return store.manualChecks;
        },
      },
      sim,
    });
    const figures = (progress: ChecklistProgress) => [
      progress.aircraftProgress(store.selectedAircraft),
      ...store.selectedAircraft.phases.map((phase) => progress.phaseProgress(phase)),
    ];
    const steps: (() => void)[] = [
      () => (state = { fuel: 15, "gear.down": true, "flaps.position": 3 }),
      () => (state = { ...state, fuel: 25, parkingBrake: false }),
      () => store.setManual("i1", false, true),
      () => (state = { ...state, "gear.down": false, "flaps.position": 8, apu: 60 }),
      () => store.setManual("i4", false, true),
      () => (state = { "altitude.msl": 1000 }),
      () => store.setItemAutoCheck("i1", over("apu")),
      () => (state = { apu: 1, fuel: 11 }),
      () => store.addItem(),
    ];
    for (const step of steps) {
      step();
      expect(figures(kept)).toEqual(figures(counted));
    }
    expect(figures(kept)[0]).toEqual({ done: 2, total: 11, percent: 18 });
  });
});

describe("rules as stored", () => {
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
