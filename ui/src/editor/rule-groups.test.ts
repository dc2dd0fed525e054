import { describe, expect, test } from "vitest";
import { compoundLimits } from "../engine/profile";
import {
  kindOf,
  readGroup,
  ruleOfKind,
  withAddedCondition,
  withCondition,
  withoutCondition,
} from "./rule-groups";

const gear = { variable: "gear.down", op: "truthy" };
const flaps = { variable: "flaps.position", op: "between", value: [5, 15] };
const all = { op: "all", rules: [gear, flaps] };

describe("reading a rule's kind", () => {
  test.each([
    ["a rule on a variable", gear, "single"],
    ["all", all, "all"],
    ["any", { op: "any", rules: [] }, "any"],
    ["a group without a list", { op: "all", rules: gear }, "single"],
    ["another operator with a list", { op: "none", rules: [gear] }, "single"],
    ["no rule at all", "abc", "single"],
  ])("%s reads as %s", (_, rule, kind) => {
    expect(kindOf(rule)).toBe(kind);
  });
});

describe("changing a rule's kind", () => {
  test.each([
    ["a rule becomes a group of itself", gear, "any", { op: "any", rules: [gear] }],
    ["a group changes its operator", all, "any", { op: "any", rules: [gear, flaps] }],
    ["a group of one becomes its condition", { op: "all", rules: [flaps] }, "single", flaps],
    ["a group of two stays as it is", all, "single", all],
    ["a rule stays a rule", gear, "single", gear],
  ] as const)("%s", (_, rule, kind, expected) => {
    expect(ruleOfKind(rule, kind)).toEqual(expected);
  });
});

describe("editing a group's conditions", () => {
  const foreign = { variable: 7, note: "kept" };
  const group = readGroup({ op: "any", rules: [gear, foreign, flaps] })!;

  test("replaces one condition and keeps the others as they came", () => {
    const changed = withCondition(group, 0, { variable: "pitot.heat", op: "truthy" });
    expect(changed).toEqual({
      op: "any",
      rules: [{ variable: "pitot.heat", op: "truthy" }, foreign, flaps],
    });
    expect(changed.rules[1]).toBe(foreign);
  });

  test("removes a condition, but never the last", () => {
    expect(withoutCondition(group, 1)).toEqual({ op: "any", rules: [gear, flaps] });
    expect(withoutCondition(readGroup({ op: "all", rules: [gear] })!, 0)).toEqual({
      op: "all",
      rules: [gear],
    });
  });

  test("adds a copy of the last condition, or a new one after anything else", () => {
    const added = withAddedCondition(group);
    expect(added.rules).toEqual([gear, foreign, flaps, flaps]);
    expect(added.rules[3]).not.toBe(flaps);
    for (const last of [foreign, all]) {
      expect(withAddedCondition({ op: "all", rules: [last] }).rules[1]).toEqual(gear);
    }
  });

  test("adds none past the most conditions a group may hold", () => {
    const full = { op: "all" as const, rules: Array(compoundLimits.rules).fill(gear) };
    expect(withAddedCondition(full).rules).toHaveLength(compoundLimits.rules);
  });
});
