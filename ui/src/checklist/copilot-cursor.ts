// Where the copilot cursor goes among the displayed rows. It rests on tickable rows only: notes
// are passed over, and with none but notes shown it rests nowhere (-1).

import { firstUnchecked, isTickable, type Row } from "./rows";

/** On a change of aircraft, phase or filter: the first row not ticked, else the first tickable. */
export function placeCursor(displayed: readonly Row[]): number {
  const next = firstUnchecked(displayed);
  return next >= 0 ? next : displayed.findIndex(isTickable);
}

/** To the next tickable row up or down; it stays when there is none that way. */
export function stepCursor(displayed: readonly Row[], cursor: number, step: 1 | -1): number {
  for (let index = cursor + step; index >= 0 && index < displayed.length; index += step) {
    if (isTickable(displayed[index])) return index;
  }
  return cursor;
}

/**
 * After Space ticked or unticked the row under the cursor: the first row below it not ticked;
 * the cursor stays when there is none.
 */
export function cursorAfterToggle(displayed: readonly Row[], cursor: number): number {
  const next = firstUnchecked(displayed, cursor + 1);
  return next < 0 ? cursor : next;
}
