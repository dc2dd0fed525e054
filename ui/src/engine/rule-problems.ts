// Rules that can never do what they say: a variable the core never sends, an operator the
// evaluator does not know, a value of another type than the variable's. They still evaluate (to
// false, or for "neq" to true), so they are found here and named to the pilot instead.

import { isRecord, stateVariables, type AircraftProfile, type StateVariable } from "./profile";

/** The three variables the core sends as numbers; the fourteen others are booleans. */
const numericVariables: ReadonlySet<string> = new Set<StateVariable>([
  "flaps.position",
  "altitude.msl",
  "speed.ias",
]);

const isKnownVariable = (variable: string): boolean =>
  (stateVariables as readonly string[]).includes(variable);

export type RuleProblem =
  /** Not a record with a variable name: null, a text, a list, a record without "variable". */
  | { kind: "notARule" }
  | { kind: "unknownVariable"; variable: string }
  /** `op` is the operator as written in JSON, "" when there is none. */
  | { kind: "unknownOperator"; op: string }
  /** "gt", "lt" or "between" on a variable that is on or off. */
  | { kind: "notANumber"; variable: string; op: string }
  | { kind: "valueType"; variable: string; op: string; expected: "boolean" | "number" | "range" }
  /** "between" bounds given high first: no value lies in that range. */
  | { kind: "emptyRange"; variable: string; low: number; high: number };

const isNumber = (value: unknown): value is number => typeof value === "number";

/** What keeps a rule from ever working as written, or undefined for a rule that can tick. */
export function ruleProblem(rule: unknown): RuleProblem | undefined {
  if (!isRecord(rule) || typeof rule.variable !== "string") return { kind: "notARule" };
  const { variable, op, value } = rule;
  if (!isKnownVariable(variable)) return { kind: "unknownVariable", variable };
  const numeric = numericVariables.has(variable);
  switch (op) {
    case "truthy":
      return undefined;
    case "eq":
    case "neq": {
      const expected = numeric ? "number" : "boolean";
      return typeof value === expected ? undefined : { kind: "valueType", variable, op, expected };
    }
    case "gt":
    case "lt":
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
  const reports: RuleReport[] = [];
  for (const phase of profile.phases) {
    for (const item of phase.items) {
      if (item.autoCheck === undefined) continue;
      const problem = ruleProblem(item.autoCheck);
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
