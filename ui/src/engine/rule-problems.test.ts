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

describe("a rule on the profile's own variables, or made of rules", () => {
  const own = [{ key: "fuel.left", xplane: "sim/fuel[0]" }];
  const fuel = (op: string, value?: unknown) => ({ variable: "fuel.left", op, value });
  const gear = { variable: "gear.down", op: "truthy" };
  const nested = (depth: number): unknown =>
    depth === 0 ? gear : { op: "any", rules: [nested(depth - 1)] };

  it.each<[string, unknown, ReturnType<typeof ruleProblem>]>([
    ["eq on an own variable", fuel("eq", 40), undefined],
    [
      "eq with a boolean",
      fuel("eq", true),
      {
        kind: "valueType",
        variable: "fuel.left",
        op: "eq",
        expected: "number",
      },
    ],
    [
      "ge, le and between on an own variable",
      { op: "all", rules: [fuel("ge", 1), fuel("le", 9), fuel("between", [1, 9])] },
      undefined,
    ],
    ["truthy on an own variable", fuel("truthy"), undefined],
    [
      "le without a number",
      fuel("le", "9"),
      {
        kind: "valueType",
        variable: "fuel.left",
        op: "le",
        expected: "number",
      },
    ],
    [
      "ge on an on-off variable",
      { variable: "gear.down", op: "ge", value: 1 },
      {
        kind: "notANumber",
        variable: "gear.down",
        op: "ge",
      },
    ],
    [
      "a variable of no one inside a compound",
      { op: "any", rules: [gear, fuel("gt", 1), { variable: "fuel.right", op: "truthy" }] },
      {
        kind: "unknownVariable",
        variable: "fuel.right",
      },
    ],
    ["a compound without rules", { op: "all", rules: [] }, { kind: "emptyCompound", op: "all" }],
    ["a compound without a list", { op: "any" }, { kind: "emptyCompound", op: "any" }],
    [
      "an empty compound inside another",
      { op: "any", rules: [gear, { op: "all", rules: [] }] },
      {
        kind: "emptyCompound",
        op: "all",
      },
    ],
    [
      "65 rules",
      { op: "any", rules: Array(65).fill(gear) },
      { kind: "compoundTooWide", op: "any", max: 64 },
    ],
    ["64 rules", { op: "any", rules: Array(64).fill(gear) }, undefined],
    ["eight compounds deep", nested(8), undefined],
    ["nine compounds deep", nested(9), { kind: "compoundTooDeep", max: 8 }],
  ])("%s", (_, rule, problem) => {
    expect(ruleProblem(rule, own)).toEqual(problem);
  });

  it("knows the variables of the profile reported on, and only them", () => {
    const autoCheck = { variable: "fuel.left", op: "gt" as const, value: 1 };
    const items = [{ id: "i", label: "Fuel", action: "", autoCheck }];
    const profile: AircraftProfile = {
      schemaVersion: 1,
      id: "x",
      name: "X",
      phases: [{ id: "p", name: "P", items }],
    };
    expect(ruleReports({ ...profile, variables: own })).toEqual([]);
    expect(ruleReports(profile).map((report) => report.problem)).toEqual([
      { kind: "unknownVariable", variable: "fuel.left" },
    ]);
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
