// Every listed item's rule under its check key, and what the rules make of the live state: the
// watch sent to the core, whether two states give the same ticks, and which overrides went stale.

import { untrack } from "svelte";
import { autoResult, checkKey } from "./autocheck";
import type { ChecklistDocument } from "./checklist-document.svelte";
import { isRecord, type AircraftProfile, type AircraftState, type ChecklistItem } from "./profile";

type ItemRule = Pick<ChecklistItem, "autoCheck">;

/**
 * Each listed item's rule under its check key; ids may repeat, so one key can name several items.
 * The rules are plain copies: reading them through the profiles' state proxies on every aircraft
 * state cost several times the comparisons themselves.
 */
function rulesByKey(aircraft: readonly AircraftProfile[]): Map<string, ItemRule[]> {
  const index = new Map<string, ItemRule[]>();
  for (const profile of aircraft) {
    for (const phase of profile.phases) {
      for (const item of phase.items) {
        const key = checkKey(profile.id, phase.id, item.id);
        const rule = { autoCheck: $state.snapshot(item.autoCheck) };
        const rules = index.get(key);
        if (rules) rules.push(rule);
        else index.set(key, [rule]);
      }
    }
  }
  return index;
}

function stateWatchOf(index: Map<string, ItemRule[]>): Record<string, number[]> {
  const watch = new Map<string, Set<number>>();
  for (const rules of index.values()) {
    for (const { autoCheck } of rules) {
      if (!isRecord(autoCheck) || typeof autoCheck.variable !== "string") continue;
      const numbers = watch.get(autoCheck.variable) ?? new Set<number>();
      watch.set(autoCheck.variable, numbers);
      // A number is truthy when it is not 0.
      if (autoCheck.op === "truthy") numbers.add(0);
      const values = Array.isArray(autoCheck.value) ? autoCheck.value : [autoCheck.value];
      for (const value of values) {
        if (typeof value === "number" && Number.isFinite(value)) numbers.add(value);
      }
    }
  }
  return Object.fromEntries(
    [...watch].map(([name, numbers]) => [name, [...numbers].sort((a, b) => a - b)]),
  );
}

export class RuleIndex {
  #document: ChecklistDocument;
  // Built again when the list or a profile changes, not with each aircraft state. Built untracked:
  // a derived that tracked every id of a large library would check them all on each read.
  #rulesByKey = $derived.by(() => {
    void this.#document.edits;
    const aircraft = this.#document.aircraft;
    return untrack(() => rulesByKey(aircraft));
  });
  #stateWatch = $derived(stateWatchOf(this.#rulesByKey));

  constructor(document: ChecklistDocument) {
    this.#document = document;
  }

  /**
   * Each variable a listed item's rule reads, with the numbers it is compared with: a change
   * that moves none across one of them moves no tick (see `ticksAgree`).
   */
  get stateWatch(): Record<string, number[]> {
    return this.#stateWatch;
  }

  ticksAgree(before: AircraftState, after: AircraftState): boolean {
    for (const rules of this.#rulesByKey.values()) {
      for (const rule of rules) {
        if (autoResult(rule, before) !== autoResult(rule, after)) return false;
      }
    }
    return true;
  }

  /** Drops every override, of every listed aircraft, whose item's auto result left its base. */
  reconcileOverrides(state: AircraftState): void {
    // Runs on every state the simulator sends: overrides are few and items may be tens of
    // thousands, so each override looks its items up instead of every item looking for one.
    const index = this.#rulesByKey;
    const stale: string[] = [];
    for (const [key, override] of this.#document.manualChecks) {
      if (index.get(key)?.some((rule) => autoResult(rule, state) !== override.base)) {
        stale.push(key);
      }
    }
    for (const key of stale) this.#document.manualChecks.delete(key);
    if (stale.length > 0) this.#document.save();
  }
}
