import { describe, expect, test } from "vitest";
import {
  boundsOf,
  readRule,
  ruleForOperator,
  ruleForVariable,
  textOfValue,
  valueFromText,
  withBound,
} from "./auto-check-edits";

describe("picking a variable", () => {
  test.each([
    [
      "no rule: a new truthy rule",
      undefined,
      "lights.beacon",
      { variable: "lights.beacon", op: "truthy" },
    ],
    ["the manual entry removes the rule", { variable: "gear.down", op: "truthy" }, "", undefined],
    [
      "keeps operator and value",
      { variable: "gear.down", op: "gt", value: 3 },
      "speed.ias",
      { variable: "speed.ias", op: "gt", value: 3 },
    ],
    [
      "a truthy rule drops a stray value",
      { variable: "gear.down", op: "truthy", value: 3 },
      "speed.ias",
      { variable: "speed.ias", op: "truthy" },
    ],
    [
      "an unknown operator counts as truthy",
      { variable: "x", op: "near", value: 1 },
      "gear.down",
      { variable: "gear.down", op: "truthy" },
    ],
    ["a rule that is not an object", "abc", "gear.down", { variable: "gear.down", op: "truthy" }],
  ])("%s", (_, current, variable, expected) => {
    expect(ruleForVariable(current, variable)).toEqual(expected);
  });
});

describe("picking an operator", () => {
  test("truthy → between → gt gives no value, [0, 0], then 0", () => {
    let rule = ruleForVariable(undefined, "lights.beacon");
    expect(rule).not.toHaveProperty("value");
    rule = ruleForOperator(rule, "between");
    expect(rule).toEqual({ variable: "lights.beacon", op: "between", value: [0, 0] });
    rule = ruleForOperator(rule, "gt");
    expect(rule).toEqual({ variable: "lights.beacon", op: "gt", value: 0 });
  });

  test.each([
    ["between keeps a pair", { value: [2, 9] }, "between", [2, 9]],
    ["between replaces a number", { value: 5 }, "between", [0, 0]],
    ["another keeps a number", { value: 5 }, "lt", 5],
    ["another keeps a boolean", { value: false }, "eq", false],
    ["another takes a pair's first bound", { value: [7, 9] }, "neq", 7],
    ["truthy drops the value", { value: 5 }, "truthy", undefined],
  ] as const)("%s", (_, current, op, value) => {
    expect(ruleForOperator({ variable: "speed.ias", op: "eq", ...current }, op).value).toEqual(
      value,
    );
  });

  test("keeps a variable the editor does not offer", () => {
    expect(ruleForOperator({ variable: "fuel.qty", op: "truthy" }, "gt")).toEqual({
      variable: "fuel.qty",
      op: "gt",
    });
  });
});

describe("the value fields", () => {
  test.each([
    ["TRUE", true],
    [" false ", false],
    ["12.5", 12.5],
    [" -3 ", -3],
    ["abc", 0],
    ["", 0],
    ["   ", 0],
    ["1e999", 0],
    ["truthy", 0],
  ])("%j is stored as %j", (text, value) => {
    expect(valueFromText(text)).toBe(value);
  });

  test.each([
    [undefined, ""],
    [[1, 2], ""],
    [true, "true"],
    [false, "false"],
    [0, "0"],
    [12.5, "12.5"],
    [{}, ""],
  ])("value %j shows %j", (value, text) => {
    expect(textOfValue(value)).toBe(text);
  });

  test("a bound typed replaces its side of the pair, starting from [0, 0]", () => {
    expect(boundsOf(5)).toEqual([0, 0]);
    expect(withBound(undefined, 1, "250")).toEqual([0, 250]);
    const pair: [number, number] = [10, 20];
    expect(withBound(pair, 0, "x")).toEqual([0, 20]);
    expect(pair).toEqual([10, 20]);
  });
});

test("a malformed rule reads as empty rather than failing", () => {
  expect(readRule(null)).toEqual({});
  expect(readRule([1])).toEqual({});
  expect(readRule({ variable: 3, op: "near" })).toEqual({
    variable: undefined,
    op: undefined,
    value: undefined,
  });
});
