// A state that moves one tick of a long phase rebuilds every row; the rows that did not change
// keep their object, so the view updates the row that moved rather than all of them.

import type { Row } from "./rows";

const sameRow = (a: Row, b: Row): boolean => {
  const keys = Object.keys(a) as (keyof Row)[];
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
};

/** `next` with each row equal, member by member, to the one in its place before replaced by it. */
export function keepUnchangedRows(previous: readonly Row[], next: Row[]): Row[] {
  const shared = Math.min(previous.length, next.length);
  for (let index = 0; index < shared; index++) {
    if (sameRow(previous[index], next[index])) next[index] = previous[index];
  }
  return next;
}
