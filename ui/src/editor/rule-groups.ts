// Rules made of rules, as the editor changes them: a group's conditions are replaced, added or
// removed one at a time, and a single rule becomes a group of itself and back. What a condition
// holds is kept as it is, whatever an import brought.

import {
  compoundLimits,
  compoundOps,
  copyJson,
  isRecord,
  stateVariables,
  type AutoCheck,
  type CompoundCheck,
  type CompoundOp,
} from "../engine/profile";

/** A single rule, or a group whose conditions must all hold, or any one of them. */
export type RuleKind = "single" | CompoundOp;

/** A group as stored: its conditions may be anything an import brought. */
export interface RuleGroup {
  op: CompoundOp;
  rules: readonly unknown[];
}

export function readGroup(rule: unknown): RuleGroup | undefined {
  if (!isRecord(rule) || !Array.isArray(rule.rules)) return undefined;
  return compoundOps.includes(rule.op as CompoundOp)
    ? { op: rule.op as CompoundOp, rules: rule.rules }
    : undefined;
}

export const kindOf = (rule: unknown): RuleKind => readGroup(rule)?.op ?? "single";

/** Conditions are handed back as they came: the editor rewrites only the one that is edited. */
const group = (op: CompoundOp, rules: readonly unknown[]): CompoundCheck => ({
  op,
  rules: rules as AutoCheck[],
});

/**
 * The rule as another kind: a single rule becomes a group holding it, a group changes its
 * operator, and a group of one condition becomes that condition. A group of more stays a group.
 */
export function ruleOfKind(rule: unknown, kind: RuleKind): AutoCheck {
  const current = readGroup(rule);
  if (!current) return (kind === "single" ? rule : group(kind, [rule])) as AutoCheck;
  if (kind !== "single") return group(kind, current.rules);
  return (current.rules.length === 1 ? current.rules[0] : rule) as AutoCheck;
}

export function withCondition(current: RuleGroup, index: number, rule: AutoCheck): CompoundCheck {
  return group(
    current.op,
    current.rules.map((condition, at) => (at === index ? rule : condition)),
  );
}

/** Without the condition at `index`; a group keeps its last condition. */
export function withoutCondition(current: RuleGroup, index: number): CompoundCheck {
  if (current.rules.length <= 1) return group(current.op, current.rules);
  return group(
    current.op,
    current.rules.filter((_, at) => at !== index),
  );
}

export const canAddCondition = (current: RuleGroup): boolean =>
  current.rules.length < compoundLimits.rules;

/**
 * With one more condition: a copy of the last one when it is a rule on a variable, for the pilot
 * to change what differs, or else "on" of the first standard variable.
 */
export function withAddedCondition(current: RuleGroup): CompoundCheck {
  if (!canAddCondition(current)) return group(current.op, current.rules);
  const last = current.rules.at(-1);
  const added =
    isRecord(last) && typeof last.variable === "string" && !readGroup(last)
      ? copyJson(last)
      : { variable: stateVariables[0], op: "truthy" };
  return group(current.op, [...current.rules, added]);
}
