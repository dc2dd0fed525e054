import { describe, expect, test } from "vitest";
import { liveText, ruleWithLiveValue, shownNumber } from "./live-values";

describe("the live value's text", () => {
  test.each([
    [1, undefined, "now 1"],
    [0.30000001192092896, undefined, "now 0.3"],
    [-0.0001, undefined, "now 0"],
    [2500.0, undefined, "now 2500"],
    [true, undefined, "now on"],
    [false, undefined, "now off"],
    [null, undefined, "now not a number"],
    [undefined, undefined, "not received yet"],
    [undefined, "unknown SimVar", "unknown to the simulator: unknown SimVar"],
    [3, "unknown SimVar", "unknown to the simulator: unknown SimVar"],
  ])("%j with problem %j reads %j", (value, problem, text) => {
    expect(liveText(value, problem)).toBe(text);
  });

  test("numbers keep three decimals", () => {
    expect([shownNumber(1523.45678), shownNumber(-12.0004), shownNumber(1e22)]).toEqual([
      1523.457, -12, 1e22,
    ]);
  });
});

describe("using the current value", () => {
  const on = (op: string, value?: unknown) => ({ variable: "altitude.msl", op, value });

  test.each([
    ["gt takes the number", on("gt", 0), 1500.25, 1500.25],
    ["le takes it rounded", on("le", 0), 0.30000001, 0.3],
    ["eq takes a boolean", on("eq", false), true, true],
    ["neq takes a number", on("neq", true), 4, 4],
    ["between below the range moves the low bound", on("between", [500, 1000]), 200, [200, 1000]],
    ["between above it moves the high bound", on("between", [500, 1000]), 1200, [500, 1200]],
    ["between inside moves the nearer bound", on("between", [500, 1000]), 600, [600, 1000]],
    ["between in the middle moves the high one", on("between", [500, 1000]), 750, [500, 750]],
    ["between [0, 0] takes in a value above", on("between", [0, 0]), 1500, [0, 1500]],
    ["between [0, 0] takes in a value below", on("between", [0, 0]), -5, [-5, 0]],
    ["between without a range takes the value alone", on("between", 3), 8, [8, 8]],
  ])("%s", (_, rule, live, value) => {
    expect(ruleWithLiveValue(rule, live)).toEqual({ variable: "altitude.msl", op: rule.op, value });
  });

  test.each([
    ["no value yet", on("gt", 0), undefined],
    ["not a number", on("gt", 0), null],
    ["an on rule", on("truthy"), 1],
    ["a boolean compared by size", on("ge", 0), true],
    ["a boolean between bounds", on("between", [0, 1]), false],
    ["a rule without a variable", { op: "eq", value: 1 }, 1],
    ["an unknown operator", on("near", 1), 1],
  ])("gives no rule for %s", (_, rule, live) => {
    expect(ruleWithLiveValue(rule, live)).toBeUndefined();
  });
});
