// The keys of the variables an imported checklist file reads: one per dataref, made from the end
// of its path so that a pilot reading the rules knows it ("beacon_on", "mixture_ratio.0"), and
// longer only where two datarefs end alike ("lights.beacon_on" beside "switches.beacon_on").

import { isWatchableKey, watchLimits } from "../bridge/sim-link";

/** A dataref's path parts, the element index joined to the last; each part made key-safe. */
function partsOf(address: string): string[] {
  const [, name, index] = /^(.*?)(?:\[(\d+)\])?$/.exec(address)!;
  const parts = name
    .split("/")
    .map((part) => part.replace(/[^A-Za-z0-9._-]+/g, "_"))
    .filter((part) => part !== "" && part !== "_");
  if (parts.length === 0) parts.push("dataref");
  if (index !== undefined) parts[parts.length - 1] += `.${index}`;
  return parts;
}

/** The last `count` parts, or all of them when there are fewer. */
const endOf = (parts: readonly string[], count: number): string => parts.slice(-count).join(".");

/**
 * A key for each address, the same for the same set of addresses whatever their order: the
 * fewest last parts no other address ends with. What that cannot settle (two parts made alike
 * by the characters a key refuses, keys longer than a key may be) gets "-2", "-3", … in the
 * order given.
 */
export function variableKeys(addresses: readonly string[]): Map<string, string> {
  const parts = addresses.map(partsOf);
  const longest = Math.max(0, ...parts.map((list) => list.length));
  const ends = Array.from({ length: longest }, (_, at) => {
    const counts = new Map<string, number>();
    for (const list of parts) {
      const end = endOf(list, at + 1);
      counts.set(end, (counts.get(end) ?? 0) + 1);
    }
    return counts;
  });

  const keys = new Map<string, string>();
  const taken = new Set<string>();
  addresses.forEach((address, at) => {
    const list = parts[at];
    let key: string | undefined;
    for (let count = 1; count <= list.length && key === undefined; count++) {
      const end = endOf(list, count);
      if (ends[count - 1].get(end) === 1 && isWatchableKey(end) && !taken.has(end)) key = end;
    }
    key ??= numbered(list[list.length - 1], taken);
    taken.add(key);
    keys.set(address, key);
  });
  return keys;
}

/** `base`, cut to fit, followed by the first free "-n". */
function numbered(base: string, taken: ReadonlySet<string>): string {
  for (let n = 2; ; n++) {
    const suffix = `-${n}`;
    const key = base.slice(0, watchLimits.key - suffix.length) + suffix;
    if (!taken.has(key) && isWatchableKey(key)) return key;
  }
}
