// Whether an item is ticked: its rule against the live state, unless a manual override holds.

import {
  isRecord,
  type AircraftProfile,
  type AircraftState,
  type ChecklistItem,
  type ChecklistPhase,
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

/** Any rule that is not well formed, or a variable the state lacks, gives false. */
export function evaluateAutoCheck(rule: unknown, state: AircraftState): boolean {
  if (!isRecord(rule) || typeof rule.variable !== "string") return false;
  if (!Object.hasOwn(state, rule.variable)) return false;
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
    case "lt":
      return isNumber(x) && isNumber(v) && x < v;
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

export function autoResult(item: Pick<ChecklistItem, "autoCheck">, state: AircraftState): boolean {
  return item.autoCheck != null && evaluateAutoCheck(item.autoCheck, state);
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

export function itemTick(
  item: Pick<ChecklistItem, "autoCheck">,
  state: AircraftState,
  override: ManualCheck | undefined,
): ItemTick {
  const rawAuto = autoResult(item, state);
  return { rawAuto, checked: override ? override.value : rawAuto, auto: rawAuto && !override };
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
    return progressOf(this.#countChecked(phase), phase.items.length);
  }

  aircraftProgress(aircraft: AircraftProfile): Progress {
    let done = 0;
    let total = 0;
    for (const phase of aircraft.phases) {
      done += this.#countChecked(phase);
      total += phase.items.length;
    }
    return progressOf(done, total);
  }

  #countChecked(phase: ChecklistPhase): number {
    return phase.items.filter((item) => this.isChecked(phase, item)).length;
  }
}
