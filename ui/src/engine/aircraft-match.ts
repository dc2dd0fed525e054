// Which profile fits the aircraft the simulator has loaded: its ICAO type designator says the
// type whatever the livery, and a profile's extra entries cover variants and titles that carry
// no usable code.

import { profileLimits } from "./limits";
import type { AircraftProfile } from "./profile";

/** The aircraft the simulator reports; either value is null while unknown. */
export interface AircraftIdentity {
  /** The simulator that reports it: "xplane", "msfs" or "mock". */
  source: string;
  icao: string | null;
  title: string | null;
}

const sameText = (a: string, b: string): boolean =>
  a.localeCompare(b, undefined, { sensitivity: "accent" }) === 0;

/** The title's words: runs of letters and digits, so "737-800X" gives "737" and "800X". */
const titleWords = (title: string): string[] => title.split(/[^\p{L}\p{N}]+/u).filter(Boolean);

/**
 * Whether a profile fits: its ICAO code is the identity's, ignoring case, or one of its extra
 * entries is the identity's code or a whole word of its title.
 */
export function matchesIdentity(
  profile: Pick<AircraftProfile, "icao" | "match">,
  identity: AircraftIdentity,
): boolean {
  const { icao, title } = identity;
  if (icao !== null && profile.icao !== undefined && sameText(profile.icao.trim(), icao)) {
    return true;
  }
  const words = title === null ? [] : titleWords(title);
  return (profile.match ?? []).some((entry) => {
    const wanted = entry.trim();
    if (wanted === "") return false;
    if (icao !== null && sameText(wanted, icao)) return true;
    return words.some((word) => sameText(word, wanted));
  });
}

/**
 * The first profile that fits, in the order given: the picker's order, so a pilot's own profile
 * listed before a built-in one wins.
 */
export function matchingProfile<P extends Pick<AircraftProfile, "icao" | "match">>(
  profiles: readonly P[],
  identity: AircraftIdentity,
): P | undefined {
  return profiles.find((profile) => matchesIdentity(profile, identity));
}

/**
 * A profile's extra entries as the pilot types them, separated by commas: each trimmed and cut
 * to the limit of a short text, without blanks or repeats (ignoring case), at most the limit's
 * count.
 */
export function matchEntriesFromText(text: string): string[] {
  const entries: string[] = [];
  for (const part of text.split(",")) {
    const entry = part.trim().slice(0, profileLimits.shortText);
    if (entry === "" || entries.some((kept) => sameText(kept, entry))) continue;
    entries.push(entry);
    if (entries.length === profileLimits.matchEntries) break;
  }
  return entries;
}
