// A checklist file's condition as one of our rules, or why it cannot be one. The rules name each
// dataref by its address here; the import gives them the keys of the profile's variables after.

import { LimitError, readRule } from "./limits";
import type { Comparator, Condition, Expression } from "./clist-condition";
import { compoundLimits, type AutoCheck, type CompoundOp } from "./profile";

/** Why a condition cannot become a rule; the item is then kept, to be ticked by hand. */
export type ConditionProblem =
  | { kind: "hysteresis" }
  | { kind: "change"; op: "+>" | "-<" | "><" }
  | { kind: "datarefValue" }
  | { kind: "constant" }
  | { kind: "notFinite" }
  | { kind: "unknownFunction"; name: string }
  | { kind: "tooLarge" };

export type RuleReading = { ok: true; rule: AutoCheck } | { ok: false; problem: ConditionProblem };

class Refused extends Error {
  constructor(readonly problem: ConditionProblem) {
    super(problem.kind);
  }
}

const changeSpelling = { grew: "+>", shrank: "-<", changed: "><" } as const;

/**
 * How far from a value an "equal" value may be. The format counts values within a millionth as
 * equal; X-Plane sends every dataref as a 32-bit float, so a 0.1 arrives as 0.100000001 and a
 * 1013.2 as 1013.2000122. A float keeps about seven digits: past 1 the tolerance grows with the
 * value (a millionth of it), which always leaves several of the float's steps on each side.
 */
export function equalWithin(value: number): number {
  return 1e-6 * Math.max(1, Math.abs(value));
}

/** Twelve significant digits: enough to keep a tolerance whole, few enough to read. */
const tidy = (value: number): number => Number(value.toPrecision(12));

/** The rule a condition maps to, or the first reason it cannot, in reading order. */
export function ruleOfCondition(condition: Condition): RuleReading {
  try {
    const rule = ruleOf(condition);
    if (!withinCompoundLimits(rule, 1)) return { ok: false, problem: { kind: "tooLarge" } };
    readRule(rule);
    return { ok: true, rule };
  } catch (error) {
    if (error instanceof Refused) return { ok: false, problem: error.problem };
    // Past the rule limits of every import: its values, its depth.
    if (error instanceof LimitError) return { ok: false, problem: { kind: "tooLarge" } };
    throw error;
  }
}

function ruleOf(condition: Condition): AutoCheck {
  switch (condition.kind) {
    case "all":
    case "any":
      return joined(condition.kind, condition.parts.map(ruleOf));
    case "hysteresis":
      throw new Refused({ kind: "hysteresis" });
    case "range": {
      const address = datarefOf(condition.subject, [condition.low, condition.high]);
      const low = constantOf(condition.low);
      const high = constantOf(condition.high);
      if (address === undefined) throw new Refused({ kind: "constant" });
      return { variable: address, op: "between", value: [low, high] };
    }
    case "compare":
      return comparison(condition.left, condition.op, condition.right);
  }
}

/** Mirrors a comparison whose constant is on the left: 1 < x is x > 1. */
const mirrored: Partial<Record<Comparator, Comparator>> = {
  lt: "gt",
  gt: "lt",
  le: "ge",
  ge: "le",
};

function comparison(left: Expression, op: Comparator, right: Expression): AutoCheck {
  if (op === "grew" || op === "shrank" || op === "changed")
    throw new Refused({ kind: "change", op: changeSpelling[op] });
  const onLeft = datarefOf(left, [right]);
  if (onLeft !== undefined) return leaf(onLeft, op, constantOf(right));
  const onRight = datarefOf(right, [left]);
  if (onRight !== undefined) return leaf(onRight, mirrored[op] ?? op, constantOf(left));
  throw new Refused({ kind: "constant" });
}

function leaf(variable: string, op: Comparator, value: number): AutoCheck {
  const within = equalWithin(value);
  switch (op) {
    case "eq":
      return { variable, op: "between", value: [tidy(value - within), tidy(value + within)] };
    case "neq":
      return {
        op: "any",
        rules: [
          { variable, op: "lt", value: tidy(value - within) },
          { variable, op: "gt", value: tidy(value + within) },
        ],
      };
    default:
      return { variable, op: op as "lt" | "gt" | "le" | "ge", value };
  }
}

/**
 * The address of a value that is a dataref and nothing else, when the other values hold none;
 * undefined when the value holds none. A dataref anywhere else has no rule to become.
 */
function datarefOf(value: Expression, others: readonly Expression[]): string | undefined {
  if (!readsDataref(value)) return undefined;
  if (value.kind !== "dataref" || others.some(readsDataref))
    throw new Refused({ kind: "datarefValue" });
  return value.address;
}

function readsDataref(value: Expression): boolean {
  switch (value.kind) {
    case "number":
      return false;
    case "dataref":
      return true;
    case "negate":
      return readsDataref(value.operand);
    case "arithmetic":
      return readsDataref(value.left) || readsDataref(value.right);
    case "call":
      return value.args.some(readsDataref);
  }
}

/** A value without datarefs worked out now, as the format would each time it compares. */
export function constantOf(value: Expression): number {
  const result = evaluate(value);
  if (!Number.isFinite(result)) throw new Refused({ kind: "notFinite" });
  return result;
}

function evaluate(value: Expression): number {
  switch (value.kind) {
    case "number":
      return value.value;
    case "dataref":
      throw new Refused({ kind: "datarefValue" });
    case "negate":
      return -evaluate(value.operand);
    case "arithmetic":
      return arithmetic(value.op, evaluate(value.left), evaluate(value.right));
    case "call":
      return call(value.name, value.args.map(evaluate));
  }
}

function arithmetic(op: "+" | "-" | "*" | "/" | "**", a: number, b: number): number {
  switch (op) {
    case "+":
      return a + b;
    case "-":
      return a - b;
    case "*":
      return a * b;
    case "/":
      return a / b;
    case "**":
      return a ** b;
  }
}

/** The format's three functions; round() takes halves away from zero, as C's does. */
function call(name: string, args: number[]): number {
  if (name === "round" && args.length === 1)
    return Math.sign(args[0]) * Math.round(Math.abs(args[0]));
  if (name === "step" && args.length === 1) return args[0] >= 0 ? 1 : 0;
  if (name === "closer_than" && args.length === 3)
    return Math.abs(args[0] - args[1]) < args[2] ? 1 : 0;
  throw new Refused({ kind: "unknownFunction", name });
}

/** Rules of the same kind inside one another become one: (a && b) && c is all of a, b, c. */
function joined(op: CompoundOp, parts: AutoCheck[]): AutoCheck {
  const rules = parts.flatMap((part) => (part.op === op && "rules" in part ? part.rules : [part]));
  return { op, rules };
}

function withinCompoundLimits(rule: AutoCheck, depth: number): boolean {
  if (!("rules" in rule)) return true;
  return (
    depth <= compoundLimits.depth &&
    rule.rules.length <= compoundLimits.rules &&
    rule.rules.every((inner) => withinCompoundLimits(inner, depth + 1))
  );
}
