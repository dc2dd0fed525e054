// Rules that can never do what they say: a variable the core never sends, an operator the
// evaluator does not know, a value of another type than the variable's, a compound that holds
// no rule or more than it may. They still evaluate (to false, or for "neq" to true), so they are
// found here and named to the pilot instead.

import { isCompound } from "./autocheck";
import {
  compoundLimits,
  isRecord,
  stateVariables,
  type AircraftProfile,
  type CompoundOp,
  type ProfileVariable,
  type StateVariable,
} from "./profile";

/** The three standard variables the core sends as numbers; the fourteen others are booleans. */
const numericVariables: ReadonlySet<string> = new Set<StateVariable>([
  "flaps.position",
  "altitude.msl",
  "speed.ias",
]);

const standardVariables: ReadonlySet<string> = new Set(stateVariables);

export type RuleProblem =
  /** Not a record with a variable name: null, a text, a list, a record without "variable". */
  | { kind: "notARule" }
  | { kind: "unknownVariable"; variable: string }
  /** `op` is the operator as written in JSON, "" when there is none. */
  | { kind: "unknownOperator"; op: string }
  /** A comparison of numbers on a variable that is on or off. */
  | { kind: "notANumber"; variable: string; op: string }
  | { kind: "valueType"; variable: string; op: string; expected: "boolean" | "number" | "range" }
  /** "between" bounds given high first: no value lies in that range. */
  | { kind: "emptyRange"; variable: string; low: number; high: number }
  /** An "all" or "any" whose "rules" is no list, or an empty one. */
  | { kind: "emptyCompound"; op: CompoundOp }
  | { kind: "compoundTooWide"; op: CompoundOp; max: number }
  /** A compound inside more compounds than rules may nest. */
  | { kind: "compoundTooDeep"; max: number };

const isNumber = (value: unknown): value is number => typeof value === "number";

/**
 * What keeps a rule from ever working as written, or undefined for a rule that can tick. The
 * profile's own `variables` are known too, as numbers.
 */
export function ruleProblem(
  rule: unknown,
  variables: readonly ProfileVariable[] = [],
): RuleProblem | undefined {
  return problemOf(rule, new Set(variables.map((variable) => variable.key)), 1);
}

function problemOf(
  rule: unknown,
  own: ReadonlySet<string>,
  depth: number,
): RuleProblem | undefined {
  if (!isRecord(rule)) return { kind: "notARule" };
  if (isCompound(rule)) return compoundProblem(rule, own, depth);
  if (typeof rule.variable !== "string") return { kind: "notARule" };
  const { variable, op, value } = rule;
  const standard = standardVariables.has(variable);
  if (!standard && !own.has(variable)) return { kind: "unknownVariable", variable };
  const numeric = !standard || numericVariables.has(variable);
  switch (op) {
    case "truthy":
      return undefined;
    case "eq":
    case "neq": {
      const expected = numeric ? "number" : "boolean";
      return typeof value === expected ? undefined : { kind: "valueType", variable, op, expected };
    }
    case "gt":
    case "ge":
    case "lt":
    case "le":
      if (!numeric) return { kind: "notANumber", variable, op };
      return isNumber(value) ? undefined : { kind: "valueType", variable, op, expected: "number" };
    case "between": {
      if (!numeric) return { kind: "notANumber", variable, op };
      if (!Array.isArray(value) || !isNumber(value[0]) || !isNumber(value[1]))
        return { kind: "valueType", variable, op, expected: "range" };
      const [low, high] = value;
      return low <= high ? undefined : { kind: "emptyRange", variable, low, high };
    }
    default:
      return { kind: "unknownOperator", op: op === undefined ? "" : JSON.stringify(op) };
  }
}

/** The compound's own problem, else the first of the rules it holds. */
function compoundProblem(
  rule: { op: CompoundOp; rules: unknown },
  own: ReadonlySet<string>,
  depth: number,
): RuleProblem | undefined {
  const { op, rules } = rule;
  if (depth > compoundLimits.depth) return { kind: "compoundTooDeep", max: compoundLimits.depth };
  if (!Array.isArray(rules) || rules.length === 0) return { kind: "emptyCompound", op };
  if (rules.length > compoundLimits.rules)
    return { kind: "compoundTooWide", op, max: compoundLimits.rules };
  for (const inner of rules) {
    const problem = problemOf(inner, own, depth + 1);
    if (problem) return problem;
  }
  return undefined;
}

/** One item whose rule has a problem, named by its phase and its own label. */
export interface RuleReport {
  phaseId: string;
  phaseName: string;
  itemId: string;
  itemLabel: string;
  problem: RuleProblem;
}

/** Every item of the profile with a rule that has a problem, in document order. */
export function ruleReports(profile: AircraftProfile): RuleReport[] {
  const own = new Set((profile.variables ?? []).map((variable) => variable.key));
  const reports: RuleReport[] = [];
  for (const phase of profile.phases) {
    for (const item of phase.items) {
      if (item.autoCheck === undefined) continue;
      const problem = problemOf(item.autoCheck, own, 1);
      if (problem) {
        reports.push({
          phaseId: phase.id,
          phaseName: phase.name,
          itemId: item.id,
          itemLabel: item.label,
          problem,
        });
      }
    }
  }
  return reports;
}
