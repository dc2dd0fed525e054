// Every listed item's rule under its check key and under each variable it reads, and what the
// rules make of the live state: the watches sent to the core, whether two states give the same
// ticks, which overrides went stale, and the selected aircraft's ticks phase by phase.

import { untrack } from "svelte";
import { watchedVariableProblem, type WatchedVariable } from "../bridge/sim-link";
import {
  autoResult,
  changedVariables,
  checkKey,
  ruleLeaves,
  ruleVariables,
  type ManualCheck,
} from "./autocheck";
import type { ChecklistDocument } from "./checklist-document.svelte";
import {
  isNote,
  type AircraftProfile,
  type AircraftState,
  type ChecklistItem,
  type ChecklistPhase,
  type ProfileVariable,
} from "./profile";
import { addTo, TickTally } from "./tick-tally";

/** An item's rule, and the variables it reads. */
interface ItemRule {
  autoCheck: ChecklistItem["autoCheck"];
  variables: string[];
}

/** A plain copy of the rule that ticks an item: none for a note, which nothing ticks. */
const ruleOf = (item: ChecklistItem) =>
  isNote(item) ? undefined : $state.snapshot(item.autoCheck);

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
        const autoCheck = ruleOf(item);
        addTo(index, checkKey(profile.id, phase.id, item.id), {
          autoCheck,
          variables: ruleVariables(autoCheck),
        });
      }
    }
  }
  return index;
}

/** The same rules under each variable they read. */
function rulesByVariable(index: Map<string, ItemRule[]>): Map<string, ItemRule[]> {
  const readers = new Map<string, ItemRule[]>();
  for (const rules of index.values()) {
    for (const rule of rules) {
      for (const variable of rule.variables) addTo(readers, variable, rule);
    }
  }
  return readers;
}

function stateWatchOf(index: Map<string, ItemRule[]>): Record<string, number[]> {
  const watch = new Map<string, Set<number>>();
  for (const rules of index.values()) {
    for (const { autoCheck } of rules) {
      for (const leaf of ruleLeaves(autoCheck)) {
        const numbers = watch.get(leaf.variable) ?? new Set<number>();
        watch.set(leaf.variable, numbers);
        // A number is truthy when it is not 0.
        if (leaf.op === "truthy") numbers.add(0);
        const values = Array.isArray(leaf.value) ? leaf.value : [leaf.value];
        for (const value of values) {
          if (typeof value === "number" && Number.isFinite(value)) numbers.add(value);
        }
      }
    }
  }
  return Object.fromEntries(
    [...watch].map(([name, numbers]) => [name, [...numbers].sort((a, b) => a - b)]),
  );
}

/**
 * The selected aircraft's phases for its tally: each item's key and a plain copy of its rule.
 * Notes are left out, so neither their rules nor overrides under their keys count.
 */
function tallyOf(aircraftId: string, aircraft: AircraftProfile): TickTally {
  return new TickTally(
    aircraft.phases.map((phase) => ({
      phase,
      items: phase.items
        .filter((item) => !isNote(item))
        .map((item) => ({ key: checkKey(aircraftId, phase.id, item.id), rule: ruleOf(item) })),
    })),
  );
}

/**
 * The aircraft's own variables that its rules read and the core can be asked for, in the
 * profile's order. One the core would refuse is left out rather than refusing the rest with it.
 */
function variableWatchOf(
  variables: readonly ProfileVariable[],
  read: ReadonlySet<string>,
): WatchedVariable[] {
  const watch: WatchedVariable[] = [];
  for (const { key, xplane, msfs } of variables) {
    const variable: WatchedVariable = { key };
    if (xplane !== undefined) variable.xplane = xplane;
    if (msfs !== undefined) variable.msfs = msfs;
    if (read.has(key) && !watchedVariableProblem(variable)) watch.push(variable);
  }
  return watch;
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
  #rulesByVariable = $derived(rulesByVariable(this.#rulesByKey));
  #stateWatch = $derived(stateWatchOf(this.#rulesByKey));
  #selected = $derived.by(() => {
    void this.#document.edits;
    const aircraftId = this.#document.selectedAircraftId;
    const aircraft = this.#document.selectedAircraft;
    return untrack(() => tallyOf(aircraftId, aircraft));
  });
  #selectedOverrides = $derived.by(() =>
    this.#selected.overridesByPhase(this.#document.manualChecks),
  );
  #variableWatch = $derived.by(() => {
    const variables = this.#document.selectedAircraft.variables ?? [];
    return variableWatchOf(variables, new Set(this.#selected.variables));
  });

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

  /** The selected aircraft's own variables that its rules read, for the core to send. */
  get variableWatch(): WatchedVariable[] {
    return this.#variableWatch;
  }

  /** Looks only at the rules that read a variable the two states differ in. */
  ticksAgree(before: AircraftState, after: AircraftState): boolean {
    const readers = this.#rulesByVariable;
    for (const variable of changedVariables(before, after)) {
      for (const rule of readers.get(variable) ?? []) {
        if (autoResult(rule, before) !== autoResult(rule, after)) return false;
      }
    }
    return true;
  }

  /**
   * Drops every override, of every listed aircraft, whose item's auto result left its base. A
   * rule reading a variable the state lacks is not judged: a variable not watched yet, or not
   * received yet, says nothing of the aircraft, and judging it would drop the pilot's tick.
   */
  reconcileOverrides(state: AircraftState): void {
    // Runs on every state the simulator sends: overrides are few and items may be tens of
    // thousands, so each override looks its items up instead of every item looking for one.
    const index = this.#rulesByKey;
    const stale: string[] = [];
    for (const [key, override] of this.#document.manualChecks) {
      if (index.get(key)?.some((rule) => leftBase(rule, override, state))) stale.push(key);
    }
    for (const key of stale) this.#document.manualChecks.delete(key);
    if (stale.length > 0) this.#document.save();
  }

  /** The items of a phase of the selected aircraft that can be ticked; undefined for another. */
  tickable(phase: ChecklistPhase): number | undefined {
    const tally = this.#selected;
    const position = tally.positionOf(phase);
    return position === undefined ? undefined : tally.tickable(position);
  }

  /**
   * The ticked items of a phase of the selected aircraft in `state`, its overrides taken first;
   * undefined for a phase that is not one of the selected aircraft's as listed now.
   */
  ticked(phase: ChecklistPhase, state: AircraftState): number | undefined {
    const tally = this.#selected;
    const position = tally.positionOf(phase);
    if (position === undefined) return undefined;
    tally.follow(state);
    return tally.ticked(position, this.#selectedOverrides[position]);
  }
}

function leftBase(rule: ItemRule, override: ManualCheck, state: AircraftState): boolean {
  return (
    autoResult(rule, state) !== override.base &&
    rule.variables.every((variable) => Object.hasOwn(state, variable))
  );
}
