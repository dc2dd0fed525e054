// The rows of the checklist view: each item of the selected phase with its auto result and its
// effective state, and the rows a filter text lets through. A note is a row too, shown in its
// place, but never ticked, never next and never counted.

import {
  checkKey,
  itemTick,
  ruleVariables,
  type ItemTick,
  type ManualCheck,
} from "../engine/autocheck";
import { isNote, type AircraftState, type ChecklistItem } from "../engine/profile";

/**
 * What a row's state comes from: the simulator's tick, the pilot's, the pilot's hand held against
 * what the simulator reports (ticked or not), or nothing at all.
 */
export type TickSource = "sim" | "hand" | "held" | "none";

export interface Row extends ItemTick {
  item: ChecklistItem;
  source: TickSource;
}

export interface RowSources {
  aircraftId: string;
  phaseId: string;
  items: readonly ChecklistItem[];
  manualChecks: ReadonlyMap<string, ManualCheck>;
  state: AircraftState;
}

export function buildRows({ aircraftId, phaseId, items, manualChecks, state }: RowSources): Row[] {
  return items.map((item) => {
    const override = manualChecks.get(checkKey(aircraftId, phaseId, item.id));
    const tick = itemTick(item, state, override);
    return { item, ...tick, source: tickSource(item, tick, override !== undefined, state) };
  });
}

// Held only where the simulator gives every variable of the rule: one it has not sent says
// nothing against the pilot.
function tickSource(
  item: ChecklistItem,
  { rawAuto, checked, auto }: ItemTick,
  overridden: boolean,
  state: AircraftState,
): TickSource {
  if (auto) return "sim";
  const reported =
    item.autoCheck != null &&
    !isNote(item) &&
    ruleVariables(item.autoCheck).every((variable) => Object.hasOwn(state, variable));
  if (overridden && reported && checked !== rawAuto) return "held";
  return checked ? "hand" : "none";
}

/** A blank filter lets every row through; otherwise the label or the action must contain it. */
export function filterRows(rows: readonly Row[], filterText: string): Row[] {
  const wanted = filterText.trim().toLowerCase();
  if (!wanted) return [...rows];
  return rows.filter(
    ({ item }) =>
      item.label.toLowerCase().includes(wanted) || item.action.toLowerCase().includes(wanted),
  );
}

/** Whether the pilot can tick the row: any but a note's. */
export const isTickable = (row: Row): boolean => !isNote(row.item);

/** The index of the first tickable row not ticked, or -1 when every one is ticked. */
export function firstUnchecked(rows: readonly Row[], from = 0): number {
  for (let index = Math.max(0, from); index < rows.length; index++) {
    if (isTickable(rows[index]) && !rows[index].checked) return index;
  }
  return -1;
}

/** The rows that count in a phase's completion: all but its notes. */
export const tickableRowCount = (rows: readonly Row[]): number => rows.filter(isTickable).length;

/** Each row's number as the list shows it, counting tickable rows only; a note has none. */
export function rowNumbers(rows: readonly Row[]): (number | undefined)[] {
  let next = 0;
  return rows.map((row) => (isTickable(row) ? next++ : undefined));
}

export const autoTickedIds = (rows: readonly Row[]): string[] =>
  rows.filter((row) => row.auto).map((row) => row.item.id);

export const checkedCount = (rows: readonly Row[]): number =>
  rows.filter((row) => row.checked).length;
