// How the editor's drop-downs and value fields turn into rules. Imported rules are not checked,
// so every reader here takes whatever JSON an item's `autoCheck` holds.

import { autoCheckOps, type AutoCheckOp } from "../engine";
import type { VariableCheck } from "../engine/profile";

export type RuleValue = VariableCheck["value"];
type Pair = [number, number];

/** A rule's members as far as they can be read; an absent or malformed rule reads as empty. */
export interface RuleReading {
  variable?: string;
  op?: AutoCheckOp;
  value?: unknown;
}

export function readRule(rule: unknown): RuleReading {
  if (typeof rule !== "object" || rule === null || Array.isArray(rule)) return {};
  const { variable, op, value } = rule as Record<string, unknown>;
  return {
    variable: typeof variable === "string" ? variable : undefined,
    op: autoCheckOps.includes(op as AutoCheckOp) ? (op as AutoCheckOp) : undefined,
    value,
  };
}

export function isPair(value: unknown): value is Pair {
  return (
    Array.isArray(value) && value.length === 2 && value.every((bound) => typeof bound === "number")
  );
}

/** Only values a rule can hold go back into a rule; anything else an import brought is dropped. */
function ruleValue(value: unknown): RuleValue {
  if (typeof value === "boolean" || typeof value === "number") return value;
  return isPair(value) ? [value[0], value[1]] : undefined;
}

export function rule(variable: string, op: AutoCheckOp, value: RuleValue): VariableCheck {
  return value === undefined ? { variable, op } : { variable, op, value };
}

/**
 * The rule after picking a variable, or none for the manual entry. A new rule tests "truthy";
 * an existing one keeps its operator and value (a malformed operator counts as "truthy").
 */
export function ruleForVariable(current: unknown, variable: string): VariableCheck | undefined {
  if (variable === "") return undefined;
  if (current === undefined) return rule(variable, "truthy", undefined);
  const { op = "truthy", value } = readRule(current);
  return rule(variable, op, op === "truthy" ? undefined : ruleValue(value));
}

/** The rule after picking an operator: the value is reshaped to what that operator compares. */
export function ruleForOperator(current: unknown, op: AutoCheckOp): VariableCheck {
  const { variable = "", value } = readRule(current);
  if (op === "truthy") return rule(variable, op, undefined);
  if (op === "between") return rule(variable, op, isPair(value) ? ruleValue(value) : [0, 0]);
  return rule(variable, op, isPair(value) ? value[0] : ruleValue(value));
}

/** A number typed in a field; empty, blank or not a finite number reads as 0. */
export function numberFromText(text: string): number {
  const number = Number(text.trim());
  return Number.isFinite(number) ? number : 0;
}

/** The single value field's text: "true" and "false" are booleans, anything else a number. */
export function valueFromText(text: string): boolean | number {
  const word = text.trim().toLowerCase();
  if (word === "true") return true;
  if (word === "false") return false;
  return numberFromText(text);
}

/** What the single value field shows: empty for no value or a pair. */
export function textOfValue(value: unknown): string {
  if (typeof value === "boolean" || typeof value === "number" || typeof value === "string") {
    return String(value);
  }
  return "";
}

/** The two bounds the "between" fields show: 0 each while the value is not a pair. */
export function boundsOf(value: unknown): Pair {
  return isPair(value) ? [value[0], value[1]] : [0, 0];
}

/** The pair after typing in one of the two bound fields. */
export function withBound(value: unknown, index: 0 | 1, text: string): Pair {
  const pair = boundsOf(value);
  pair[index] = numberFromText(text);
  return pair;
}
