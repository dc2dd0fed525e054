// Numbers as the interface writes them, the same in every language.

/** At least two digits: 7 → "07", 12 → "12". */
export const twoDigits = (value: number): string => String(value).padStart(2, "0");

/** A list entry's position as the lists show it, "01", "02", …, from a zero-based index. */
export const entryNumber = (index: number): string => twoDigits(index + 1);
