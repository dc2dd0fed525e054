// What the editor shows beside a rule: the simulator's current value of its variable, and the
// rule that "Use the current value" makes of it.

import { catalogue } from "../catalogue/catalogue.svelte";
import type { VariableCheck } from "../engine/profile";
import { isPair, readRule, rule } from "./auto-check-edits";

/** A variable's value as the state has it; undefined while absent, null for not a number. */
export type LiveValue = boolean | number | null | undefined;

/** Simulators send values such as 0.30000001192092896; a pilot reads and compares 0.3. */
export const shownNumber = (value: number): number => Number(value.toFixed(3)) || 0;

export function liveText(value: LiveValue, problem?: string): string {
  if (problem !== undefined) return catalogue.text("editor.live.problem", { problem });
  if (value === undefined) return catalogue.text("editor.live.missing");
  const shown =
    typeof value === "boolean"
      ? catalogue.text(value ? "editor.live.on" : "editor.live.off")
      : value === null
        ? catalogue.text("editor.live.notANumber")
        : String(shownNumber(value));
  return catalogue.text("editor.live.now", { value: shown });
}

/**
 * The rule with the live value as its value, or undefined when that makes no sense: no value,
 * an "on" rule (it has none), a boolean compared by size. For "between" the nearer bound moves
 * to the value, so a value outside widens the range just enough and one inside narrows it from
 * the closer side; a range not yet given becomes the value alone.
 */
export function ruleWithLiveValue(current: unknown, live: LiveValue): VariableCheck | undefined {
  const { variable, op, value } = readRule(current);
  if (variable === undefined || op === undefined || op === "truthy") return undefined;
  if (live === undefined || live === null) return undefined;
  if (typeof live === "boolean") {
    return op === "eq" || op === "neq" ? rule(variable, op, live) : undefined;
  }
  const number = shownNumber(live);
  if (op !== "between") return rule(variable, op, number);
  if (!isPair(value)) return rule(variable, op, [number, number]);
  const [low, high] = value;
  const lowIsNearer = number <= low || (number < high && number - low < high - number);
  return rule(variable, op, lowIsNearer ? [number, high] : [low, number]);
}
