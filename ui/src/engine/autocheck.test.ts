import { describe, expect, it } from "vitest";
import {
  autoResult,
  ChecklistProgress,
  checkKey,
  evaluateAutoCheck,
  progressOf,
  type ManualCheck,
} from "./autocheck";
import type { AircraftState, ChecklistItem, ChecklistPhase } from "./profile";

const state: AircraftState = {
  "gear.down": true,
  parkingBrake: false,
  "flaps.position": 10,
  "altitude.msl": 0,
  "speed.ias": null,
};

describe("evaluateAutoCheck", () => {
  it.each<[string, unknown, boolean]>([
    ["truthy on true", { variable: "gear.down", op: "truthy" }, true],
    ["truthy on false", { variable: "parkingBrake", op: "truthy" }, false],
    ["truthy on a non-zero number", { variable: "flaps.position", op: "truthy" }, true],
    ["truthy on 0", { variable: "altitude.msl", op: "truthy" }, false],
    ["truthy on null", { variable: "speed.ias", op: "truthy" }, false],
    ["eq with the same boolean", { variable: "gear.down", op: "eq", value: true }, true],
    ["eq with the other boolean", { variable: "gear.down", op: "eq", value: false }, false],
    ["eq with 1 on a boolean", { variable: "gear.down", op: "eq", value: 1 }, false],
    ["eq with an equal number", { variable: "flaps.position", op: "eq", value: 10 }, true],
    ["eq with true on a number", { variable: "flaps.position", op: "eq", value: true }, false],
    ["eq without a value", { variable: "gear.down", op: "eq" }, false],
    ["neq with 1 on a boolean", { variable: "gear.down", op: "neq", value: 1 }, true],
    ["neq with the same boolean", { variable: "gear.down", op: "neq", value: true }, false],
    ["neq without a value", { variable: "gear.down", op: "neq" }, true],
    ["gt below the value", { variable: "flaps.position", op: "gt", value: 9 }, true],
    ["gt at the value", { variable: "flaps.position", op: "gt", value: 10 }, false],
    ["gt on a boolean", { variable: "gear.down", op: "gt", value: 0 }, false],
    ["lt above the value", { variable: "flaps.position", op: "lt", value: 11 }, true],
    ["lt at the value", { variable: "flaps.position", op: "lt", value: 10 }, false],
    ["lt with a text value", { variable: "flaps.position", op: "lt", value: "20" }, false],
    [
      "between [0, 10] at the high end",
      { variable: "flaps.position", op: "between", value: [0, 10] },
      true,
    ],
    [
      "between [0, 10] at the low end",
      { variable: "altitude.msl", op: "between", value: [0, 10] },
      true,
    ],
    [
      "between [10, 0] at one end",
      { variable: "flaps.position", op: "between", value: [10, 0] },
      false,
    ],
    [
      "between [10, 0] at the other",
      { variable: "altitude.msl", op: "between", value: [10, 0] },
      false,
    ],
    ["between with one bound", { variable: "flaps.position", op: "between", value: [0] }, false],
    ["between with a number", { variable: "flaps.position", op: "between", value: 10 }, false],
    [
      "between with a text bound",
      { variable: "flaps.position", op: "between", value: ["0", 10] },
      false,
    ],
    ["between on a boolean", { variable: "gear.down", op: "between", value: [0, 10] }, false],
    ["a missing variable", { variable: "lights.nav", op: "neq", value: true }, false],
    ["a variable inherited by every object", { variable: "constructor", op: "truthy" }, false],
    ["an unknown operator", { variable: "gear.down", op: "ge", value: 0 }, false],
    ["no operator", { variable: "gear.down" }, false],
    ["no variable", { op: "truthy" }, false],
    ["a variable that is not a text", { variable: 1, op: "truthy" }, false],
    ["a rule that is a text", "gear.down", false],
    ["a rule that is an array", ["gear.down", "truthy"], false],
    ["a rule that is null", null, false],
  ])("%s gives %s", (_case, rule, expected) => {
    expect(evaluateAutoCheck(rule, state)).toBe(expected);
  });

  it("finds nothing in an empty state", () => {
    expect(evaluateAutoCheck({ variable: "gear.down", op: "neq", value: true }, {})).toBe(false);
  });
});

describe("evaluateAutoCheck on ge and le", () => {
  const flaps = (op: string, value: unknown) => ({ variable: "flaps.position", op, value });
  it.each<[string, unknown, boolean]>([
    ["ge below the value", flaps("ge", 9), true],
    ["ge at the value", flaps("ge", 10), true],
    ["ge above the value", flaps("ge", 11), false],
    ["le below the value", flaps("le", 9), false],
    ["le at the value", flaps("le", 10), true],
    ["le above the value", flaps("le", 11), true],
    ["ge with a text value", flaps("ge", "10"), false],
    ["le without a value", flaps("le", undefined), false],
    ["ge on a boolean", { variable: "gear.down", op: "ge", value: 0 }, false],
    ["le on null", { variable: "speed.ias", op: "le", value: 100 }, false],
    ["ge on a missing variable", { variable: "fuel.right", op: "ge", value: 0 }, false],
    ["le on a profile's own variable", { variable: "fuel.left", op: "le", value: 40 }, true],
  ])("%s", (_case, rule, expected) => {
    expect(evaluateAutoCheck(rule, { ...state, "fuel.left": 40 })).toBe(expected);
  });
});

describe("evaluateAutoCheck on compound rules", () => {
  const yes = { variable: "gear.down", op: "truthy" };
  const no = { variable: "parkingBrake", op: "truthy" };
  const nested = (depth: number, inner: unknown = yes): unknown =>
    depth === 0 ? inner : { op: "all", rules: [nested(depth - 1, inner)] };
  it.each<[string, unknown, boolean]>([
    ["all of rules that hold", { op: "all", rules: [yes, yes] }, true],
    ["all with one that fails", { op: "all", rules: [yes, no] }, false],
    ["any with one that holds", { op: "any", rules: [no, yes] }, true],
    ["any of rules that fail", { op: "any", rules: [no, no] }, false],
    ["all holding a malformed rule", { op: "all", rules: [yes, null] }, false],
    ["any holding a malformed rule", { op: "any", rules: ["x", yes] }, true],
    ["any around an all", { op: "any", rules: [no, { op: "all", rules: [yes, yes] }] }, true],
    ["all without rules", { op: "all", rules: [] }, false],
    ["any without a list", { op: "any", rules: yes }, false],
    ["all of 64 rules", { op: "all", rules: Array(64).fill(yes) }, true],
    ["any of 65 rules", { op: "any", rules: Array(65).fill(yes) }, false],
    ["eight compounds deep", nested(8), true],
    ["nine compounds deep", nested(9), false],
    [
      "nine deep inside an any beside a rule that holds",
      { op: "any", rules: [nested(8), yes] },
      true,
    ],
    ["a compound operator on a variable", { variable: "gear.down", op: "all" }, false],
  ])("%s", (_case, rule, expected) => {
    expect(evaluateAutoCheck(rule, state)).toBe(expected);
  });
});

describe("autoResult", () => {
  it.each<[string, Partial<ChecklistItem>, boolean]>([
    ["an item without a rule", {}, false],
    ["an item with a null rule", { autoCheck: null as never }, false],
    ["an item whose rule holds", { autoCheck: { variable: "gear.down", op: "truthy" } }, true],
  ])("is %s → %s", (_case, fields, expected) => {
    expect(autoResult({ id: "i", label: "", action: "", ...fields }, state)).toBe(expected);
  });
});

describe("progress figures", () => {
  it.each([
    [1, 8, 13],
    [2, 3, 67],
    [1, 3, 33],
    [1, 2, 50],
    [0, 0, 0],
    [3, 3, 100],
  ])("%i of %i gives %i percent", (done, total, percent) => {
    expect(progressOf(done, total)).toEqual({ done, total, percent });
  });
});

describe("ChecklistProgress", () => {
  const item = (id: string, autoCheck?: ChecklistItem["autoCheck"]): ChecklistItem =>
    autoCheck ? { id, label: id, action: "", autoCheck } : { id, label: id, action: "" };
  const phase: ChecklistPhase = {
    id: "p",
    name: "P",
    items: [
      item("brake", { variable: "parkingBrake", op: "truthy" }),
      item("manual"),
      item("gear", { variable: "gear.down", op: "truthy" }),
    ],
  };
  const manualChecks = new Map<string, ManualCheck>([
    [checkKey("a", "p", "brake"), { value: true, base: false }],
    [checkKey("a", "p", "gear"), { value: false, base: true }],
    [checkKey("other", "p", "manual"), { value: true, base: false }],
  ]);
  const progress = new ChecklistProgress({
    checklist: { selectedAircraftId: "a", manualChecks },
    sim: { aircraft: { parkingBrake: false, "gear.down": true } },
  });

  it("takes an override's value before the auto result, and only the selected aircraft's", () => {
    expect(phase.items.map((entry) => progress.isChecked(phase, entry))).toEqual([
      true,
      false,
      false,
    ]);
  });

  it("counts a phase and a whole aircraft", () => {
    const empty: ChecklistPhase = { id: "e", name: "E", items: [] };
    expect(progress.phaseProgress(phase)).toEqual({ done: 1, total: 3, percent: 33 });
    expect(progress.phaseProgress(empty)).toEqual({ done: 0, total: 0, percent: 0 });
    const aircraft = { schemaVersion: 1 as const, id: "a", name: "A", phases: [phase, empty] };
    expect(progress.aircraftProgress(aircraft)).toEqual({ done: 1, total: 3, percent: 33 });
  });

  it("never ticks or counts a note, whatever its rule or an override under its key", () => {
    const note: ChecklistItem = {
      ...item("gear", { variable: "gear.down", op: "truthy" }),
      id: "note",
      kind: "note",
    };
    const noted: ChecklistPhase = { ...phase, items: [note, ...phase.items] };
    manualChecks.set(checkKey("a", "p", "note"), { value: true, base: false });
    expect([autoResult(note, { "gear.down": true }), progress.isChecked(noted, note)]).toEqual([
      false,
      false,
    ]);
    expect(progress.phaseProgress(noted)).toEqual({ done: 1, total: 3, percent: 33 });
  });
});
