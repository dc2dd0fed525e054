import { describe, expect, it } from "vitest";
import { defaultAircraft } from "./library";
import type { AircraftProfile } from "./profile";
import { ruleProblem, ruleReports } from "./rule-problems";

describe("a rule that can never work as written", () => {
  const cases: [string, unknown, ReturnType<typeof ruleProblem>][] = [
    ["null", null, { kind: "notARule" }],
    ["a text", "gear.down", { kind: "notARule" }],
    ["a list", ["gear.down", "truthy"], { kind: "notARule" }],
    ["no variable", { op: "truthy" }, { kind: "notARule" }],
    [
      "a variable the core never sends",
      { variable: "light.nav", op: "truthy" },
      { kind: "unknownVariable", variable: "light.nav" },
    ],
    [
      "an operator the evaluator does not know",
      { variable: "gear.down", op: "==", value: true },
      { kind: "unknownOperator", op: '"=="' },
    ],
    ["no operator", { variable: "gear.down" }, { kind: "unknownOperator", op: "" }],
    [
      "a number for an on-off variable",
      { variable: "gear.down", op: "eq", value: 1 },
      { kind: "valueType", variable: "gear.down", op: "eq", expected: "boolean" },
    ],
    [
      "a text for a number",
      { variable: "speed.ias", op: "gt", value: "60" },
      { kind: "valueType", variable: "speed.ias", op: "gt", expected: "number" },
    ],
    [
      "a boolean for a number",
      { variable: "flaps.position", op: "neq", value: false },
      { kind: "valueType", variable: "flaps.position", op: "neq", expected: "number" },
    ],
    [
      "no value to compare with",
      { variable: "altitude.msl", op: "lt" },
      { kind: "valueType", variable: "altitude.msl", op: "lt", expected: "number" },
    ],
    [
      "a range that is not two numbers",
      { variable: "flaps.position", op: "between", value: [0, "10"] },
      { kind: "valueType", variable: "flaps.position", op: "between", expected: "range" },
    ],
    [
      "a range given high first",
      { variable: "flaps.position", op: "between", value: [10, 0] },
      { kind: "emptyRange", variable: "flaps.position", low: 10, high: 0 },
    ],
    [
      "a comparison of an on-off variable",
      { variable: "parkingBrake", op: "gt", value: 0 },
      { kind: "notANumber", variable: "parkingBrake", op: "gt" },
    ],
  ];

  it.each(cases)("is found: %s", (_, rule, problem) => {
    expect(ruleProblem(rule)).toEqual(problem);
  });

  const sound: [string, unknown][] = [
    ["truthy on a number", { variable: "flaps.position", op: "truthy" }],
    ["truthy with a stray value", { variable: "gear.down", op: "truthy", value: "x" }],
    ["eq on an on-off variable", { variable: "gear.down", op: "eq", value: false }],
    ["neq on a number", { variable: "speed.ias", op: "neq", value: 0 }],
    ["a one-point range", { variable: "flaps.position", op: "between", value: [10, 10] }],
  ];

  it.each(sound)("is not reported: %s", (_, rule) => {
    expect(ruleProblem(rule)).toBeUndefined();
  });

  it("finds none in the built-in library, whose rules all tick", () => {
    expect(defaultAircraft.flatMap(ruleReports)).toEqual([]);
  });
});

describe("the rule report of a profile", () => {
  it("names each item with a problem by its phase and label, in document order", () => {
    const profile: AircraftProfile = {
      schemaVersion: 1,
      id: "x",
      name: "X",
      phases: [
        {
          id: "p1",
          name: "Before start",
          items: [
            {
              id: "a",
              label: "Nav lights",
              action: "ON",
              autoCheck: { variable: "light.nav", op: "truthy" },
            },
            { id: "b", label: "Manual", action: "" },
            {
              id: "c",
              label: "Gear",
              action: "DOWN",
              autoCheck: { variable: "gear.down", op: "truthy" },
            },
          ],
        },
        {
          id: "p2",
          name: "Taxi",
          items: [{ id: "d", label: "Brake", action: "", autoCheck: null as never }],
        },
      ],
    };
    expect(ruleReports(profile)).toEqual([
      {
        phaseId: "p1",
        phaseName: "Before start",
        itemId: "a",
        itemLabel: "Nav lights",
        problem: { kind: "unknownVariable", variable: "light.nav" },
      },
      {
        phaseId: "p2",
        phaseName: "Taxi",
        itemId: "d",
        itemLabel: "Brake",
        problem: { kind: "notARule" },
      },
    ]);
  });
});
