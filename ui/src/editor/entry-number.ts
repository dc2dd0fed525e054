/** An entry's position as shown in the lists: "01", "02", …, from a zero-based index. */
export function entryNumber(index: number): string {
  return String(index + 1).padStart(2, "0");
}
