// The ticked items of each phase of one aircraft, kept as the live state changes. A state
// evaluates again only the rules that read a variable it changed, and an override moves its
// phase's count by the difference it makes, so a change that moves one item costs about one
// item however large the aircraft.

import { changedVariables, evaluateAutoCheck, ruleVariables, type ManualCheck } from "./autocheck";
import type { AircraftState, ChecklistPhase } from "./profile";

/** One phase as the tally reads it: the phase the views hold, and its items' keys and rules. */
export interface TalliedPhase {
  phase: ChecklistPhase;
  items: readonly { key: string; rule: unknown }[];
}

/** An item by its phase's position and its own. */
interface Place {
  phase: number;
  item: number;
}

/** The overrides of one phase's items: where each item is, and the value set by hand. */
export type PhaseOverrides = readonly { item: number; value: boolean }[];

export class TickTally {
  #positions = new Map<ChecklistPhase, number>();
  #rules: unknown[][];
  /** Each item's rule against `#state`. */
  #auto: boolean[][];
  /** How many items of each phase their rule ticks. */
  #autoTicked: number[];
  /** How many items of each phase can be ticked at all (its notes left out). */
  #tickable: number[];
  #readers = new Map<string, Place[]>();
  #places = new Map<string, Place[]>();
  #state: AircraftState = {};

  constructor(phases: readonly TalliedPhase[]) {
    this.#rules = phases.map(({ items }) => items.map(({ rule }) => rule));
    this.#auto = this.#rules.map((rules) => rules.map((rule) => evaluateAutoCheck(rule, {})));
    this.#autoTicked = this.#auto.map((results) => results.filter(Boolean).length);
    this.#tickable = phases.map(({ items }) => items.length);
    phases.forEach(({ phase, items }, phaseAt) => {
      this.#positions.set(phase, phaseAt);
      items.forEach(({ key, rule }, itemAt) => {
        const place = { phase: phaseAt, item: itemAt };
        addTo(this.#places, key, place);
        for (const variable of ruleVariables(rule)) addTo(this.#readers, variable, place);
      });
    });
  }

  /** The position of a phase the tally was built from, undefined for any other. */
  positionOf(phase: ChecklistPhase): number | undefined {
    return this.#positions.get(phase);
  }

  /** Every variable some rule reads. */
  get variables(): Iterable<string> {
    return this.#readers.keys();
  }

  /** Moves the tally to `state`, evaluating the rules that read what changed since the last. */
  follow(state: AircraftState): void {
    if (state === this.#state) return;
    for (const variable of changedVariables(this.#state, state)) {
      for (const { phase, item } of this.#readers.get(variable) ?? []) {
        const result = evaluateAutoCheck(this.#rules[phase][item], state);
        if (result === this.#auto[phase][item]) continue;
        this.#auto[phase][item] = result;
        this.#autoTicked[phase] += result ? 1 : -1;
      }
    }
    this.#state = state;
  }

  /** The overrides of each phase, from every aircraft's, by the keys of this one's items. */
  overridesByPhase(manualChecks: Iterable<readonly [string, ManualCheck]>): PhaseOverrides[] {
    const byPhase: { item: number; value: boolean }[][] = this.#rules.map(() => []);
    for (const [key, check] of manualChecks) {
      for (const { phase, item } of this.#places.get(key) ?? []) {
        byPhase[phase].push({ item, value: check.value });
      }
    }
    return byPhase;
  }

  /** The items of the phase at `position` that can be ticked. */
  tickable(position: number): number {
    return this.#tickable[position];
  }

  /** The ticked items of the phase at `position` in the state last followed. */
  ticked(position: number, overrides: PhaseOverrides): number {
    let ticked = this.#autoTicked[position];
    for (const { item, value } of overrides) {
      ticked += Number(value) - Number(this.#auto[position][item]);
    }
    return ticked;
  }
}

/** Adds `value` to the list under `key`, starting the list when there is none. */
export function addTo<K, V>(index: Map<K, V[]>, key: K, value: V): void {
  const list = index.get(key);
  if (list) list.push(value);
  else index.set(key, [value]);
}
