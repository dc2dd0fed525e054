// The rules of the listed items as the store indexes them: the state watch, and overrides kept
// against rules read from the stored document.

import { describe, expect, it } from "vitest";
import { autoResult } from "./autocheck";
import { checklistFixture, profile } from "./checklist-fixture";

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
