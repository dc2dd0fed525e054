// Whether an item is ticked: its rule against the live state, unless a manual override holds.

import {
  compoundLimits,
  isNote,
  isRecord,
  type AircraftProfile,
  type AircraftState,
  type ChecklistItem,
  type ChecklistPhase,
  type CompoundOp,
} from "./profile";

/** A tick set by hand, with the item's auto result at that moment; it holds while that stays. */
export interface ManualCheck {
  value: boolean;
  base: boolean;
}

/** Names one item of one phase of one aircraft. Ids holding ":" are joined as they are. */
export function checkKey(aircraftId: string, phaseId: string, itemId: string): string {
  return `${aircraftId}:${phaseId}:${itemId}`;
}

const isNumber = (value: unknown): value is number => typeof value === "number";

function sameValue(x: unknown, v: unknown): boolean {
  return (typeof x === "boolean" || isNumber(x)) && typeof x === typeof v && x === v;
}

/**
 * Any rule that is not well formed, or a variable the state lacks, gives false; so does a compound
 * that holds no rule, more than `compoundLimits.rules`, or that lies deeper than its depth.
 */
export function evaluateAutoCheck(rule: unknown, state: AircraftState): boolean {
  return evaluate(rule, state, 1);
}

function evaluate(rule: unknown, state: AircraftState, depth: number): boolean {
  if (!isRecord(rule)) return false;
  if (isCompound(rule)) {
    if (!compoundHolds(rule, depth)) return false;
    const holds = (inner: unknown) => evaluate(inner, state, depth + 1);
    return rule.op === "all" ? rule.rules.every(holds) : rule.rules.some(holds);
  }
  if (typeof rule.variable !== "string" || !Object.hasOwn(state, rule.variable)) return false;
  const x = state[rule.variable];
  const v = rule.value;
  switch (rule.op) {
    case "truthy":
      return x === true || (isNumber(x) && x !== 0 && !Number.isNaN(x));
    case "eq":
      return sameValue(x, v);
    case "neq":
      return !sameValue(x, v);
    case "gt":
      return isNumber(x) && isNumber(v) && x > v;
    case "ge":
      return isNumber(x) && isNumber(v) && x >= v;
    case "lt":
      return isNumber(x) && isNumber(v) && x < v;
    case "le":
      return isNumber(x) && isNumber(v) && x <= v;
    case "between":
      // Bounds that are not numbers fail the test; they are never reordered.
      return (
        isNumber(x) &&
        Array.isArray(v) &&
        isNumber(v[0]) &&
        isNumber(v[1]) &&
        v[0] <= x &&
        x <= v[1]
      );
    default:
      return false;
  }
}

/** A record whose operator makes it a compound; its `rules` may still be anything. */
export function isCompound(rule: Record<string, unknown>): rule is Record<string, unknown> & {
  op: CompoundOp;
  rules: unknown;
} {
  return rule.op === "all" || rule.op === "any";
}

/** Whether a compound at `depth` (the outermost rule being 1) holds a list of rules it may hold. */
function compoundHolds(rule: { rules: unknown }, depth: number): rule is { rules: unknown[] } {
  const { rules } = rule;
  return (
    Array.isArray(rules) &&
    rules.length > 0 &&
    rules.length <= compoundLimits.rules &&
    depth <= compoundLimits.depth
  );
}

/** A rule on one variable as stored: its variable named, its other members unchecked. */
export type VariableLeaf = Record<string, unknown> & { variable: string };

/**
 * The rules on one variable whose results can decide `rule`'s: the rule itself, or the leaves of
 * a compound, skipping what a malformed compound holds. Each is a record; its variable a text.
 */
export function ruleLeaves(rule: unknown): VariableLeaf[] {
  const leaves: VariableLeaf[] = [];
  const visit = (part: unknown, depth: number) => {
    if (!isRecord(part)) return;
    if (!isCompound(part)) {
      if (typeof part.variable === "string") leaves.push(part as VariableLeaf);
    } else if (compoundHolds(part, depth)) {
      for (const inner of part.rules) visit(inner, depth + 1);
    }
  };
  visit(rule, 1);
  return leaves;
}

/** The variables a rule reads, each once, in the order its leaves name them. */
export function ruleVariables(rule: unknown): string[] {
  return [...new Set(ruleLeaves(rule).map((leaf) => leaf.variable))];
}

/** The last pair of states compared: the store and the tally ask about the same two in turn. */
let lastComparison: { before: AircraftState; after: AircraftState; changed: string[] } | undefined;

/**
 * The variables whose values differ between two states, those only one of them holds included:
 * a rule reading none of them gives the same result in both. States are never changed once
 * made, so the answer for the last pair is given again without comparing a thousand values twice.
 */
export function changedVariables(before: AircraftState, after: AircraftState): readonly string[] {
  if (lastComparison?.before === before && lastComparison.after === after) {
    return lastComparison.changed;
  }
  const changed: string[] = [];
  for (const variable of Object.keys(after)) {
    if (!Object.hasOwn(before, variable) || before[variable] !== after[variable])
      changed.push(variable);
  }
  for (const variable of Object.keys(before)) {
    if (!Object.hasOwn(after, variable)) changed.push(variable);
  }
  lastComparison = { before, after, changed };
  return changed;
}

/** A note's rule, should it have one, ticks nothing. */
export function autoResult(
  item: Pick<ChecklistItem, "autoCheck" | "kind">,
  state: AircraftState,
): boolean {
  return item.autoCheck != null && !isNote(item) && evaluateAutoCheck(item.autoCheck, state);
}

/** Whether an item is ticked, and by what. */
export interface ItemTick {
  /** The item's rule against the live state; false without a rule. */
  rawAuto: boolean;
  /** The override's value while one holds, else `rawAuto`. */
  checked: boolean;
  /** Ticked by its rule alone, with no override. */
  auto: boolean;
}

/** A note is never ticked, whatever override its key may hold. */
export function itemTick(
  item: Pick<ChecklistItem, "autoCheck" | "kind">,
  state: AircraftState,
  override: ManualCheck | undefined,
): ItemTick {
  const rawAuto = autoResult(item, state);
  if (isNote(item)) return { rawAuto, checked: false, auto: false };
  return { rawAuto, checked: override ? override.value : rawAuto, auto: rawAuto && !override };
}

/** How many items of a phase can be ticked: all but its notes. */
export function tickableCount(items: readonly Pick<ChecklistItem, "kind">[]): number {
  let count = 0;
  for (const item of items) if (!isNote(item)) count++;
  return count;
}

export interface Progress {
  done: number;
  total: number;
  percent: number;
}

export function progressOf(done: number, total: number): Progress {
  return { done, total, percent: total === 0 ? 0 : Math.round((done / total) * 100) };
}

/** What progress figures read: the selection and overrides of the checklist, the live state. */
export interface ProgressSources {
  checklist: {
    readonly selectedAircraftId: string;
    readonly manualChecks: ReadonlyMap<string, ManualCheck>;
    /**
     * The ticked items of a phase of the selected aircraft, kept as the state changes; undefined
     * for a phase it does not know, which is then counted item by item.
     */
    ticked?(phase: ChecklistPhase, state: AircraftState): number | undefined;
    /** The same for the phase's tickable items, which the counters would otherwise read one by one. */
    tickable?(phase: ChecklistPhase): number | undefined;
  };
  sim: { readonly aircraft: AircraftState };
}

/** Progress counters for the selected aircraft; callers pass its phases and the aircraft itself. */
export class ChecklistProgress {
  #checklist: ProgressSources["checklist"];
  #sim: ProgressSources["sim"];

  constructor({ checklist, sim }: ProgressSources) {
    this.#checklist = checklist;
    this.#sim = sim;
  }

  isChecked(phase: ChecklistPhase, item: ChecklistItem): boolean {
    const key = checkKey(this.#checklist.selectedAircraftId, phase.id, item.id);
    return itemTick(item, this.#sim.aircraft, this.#checklist.manualChecks.get(key)).checked;
  }

  phaseProgress(phase: ChecklistPhase): Progress {
    return progressOf(this.#countChecked(phase), this.#countTickable(phase));
  }

  aircraftProgress(aircraft: AircraftProfile): Progress {
    let done = 0;
    let total = 0;
    for (const phase of aircraft.phases) {
      done += this.#countChecked(phase);
      total += this.#countTickable(phase);
    }
    return progressOf(done, total);
  }

  #countTickable(phase: ChecklistPhase): number {
    return this.#checklist.tickable?.(phase) ?? tickableCount(phase.items);
  }

  #countChecked(phase: ChecklistPhase): number {
    const state = this.#sim.aircraft;
    return (
      this.#checklist.ticked?.(phase, state) ??
      phase.items.filter((item) => this.isChecked(phase, item)).length
    );
  }
}
