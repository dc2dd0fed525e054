// Where the copilot cursor goes among the displayed rows.

import { firstUnchecked, type Row } from "./rows";

/** On a change of aircraft, phase or filter: the first row not ticked, else the top. */
export function placeCursor(displayed: readonly Row[]): number {
  return Math.max(0, firstUnchecked(displayed));
}

/** One step up or down, kept within the displayed rows. */
export function stepCursor(cursor: number, step: number, rowCount: number): number {
  return Math.max(0, Math.min(rowCount - 1, cursor + step));
}

/**
 * After Space ticked or unticked the row under the cursor: the first row below it not ticked;
 * the cursor stays when there is none.
 */
export function cursorAfterToggle(displayed: readonly Row[], cursor: number): number {
  const next = firstUnchecked(displayed, cursor + 1);
  return next < 0 ? cursor : next;
}
