// What the checklist says of the aircraft the simulator has loaded when the selected checklist is
// for another one, and the follow rule that switches by itself instead.

import { matchesIdentity, matchingProfile, type AircraftIdentity } from "../engine/aircraft-match";
import type { AircraftProfile } from "../engine/profile";

type Listed = Pick<AircraftProfile, "id" | "name" | "icao" | "match">;

/** A checklist that fits the loaded aircraft, or none to show. */
export type AircraftOffer =
  | { kind: "show"; identity: AircraftIdentity; profile: Listed }
  | { kind: "missing"; identity: AircraftIdentity };

/**
 * What to offer while the selected checklist does not fit the loaded aircraft: the first listed
 * profile that does, or to make one. Nothing while the aircraft is unknown or the selection fits.
 */
export function aircraftOffer(
  identity: AircraftIdentity | null,
  profiles: readonly Listed[],
  selected: Listed,
): AircraftOffer | null {
  if (identity === null || matchesIdentity(selected, identity)) return null;
  const profile = matchingProfile(profiles, identity);
  return profile === undefined
    ? { kind: "missing", identity }
    : { kind: "show", identity, profile };
}

/** One loaded aircraft, whatever object carries it. */
export const identityKey = (identity: AircraftIdentity | null): string =>
  identity === null ? "" : JSON.stringify([identity.source, identity.icao, identity.title]);

/**
 * Switches to the fitting profile once per change of loaded aircraft: a pilot who then picks
 * another checklist keeps it until the simulator loads another aircraft.
 */
export class AircraftFollowRule {
  #handled = "";

  /** The profile to select now, if any; each loaded aircraft is considered once. */
  profileToSelect(
    identity: AircraftIdentity | null,
    profiles: readonly Listed[],
    selected: Listed,
  ): string | undefined {
    const key = identityKey(identity);
    if (key === this.#handled) return undefined;
    this.#handled = key;
    const offer = aircraftOffer(identity, profiles, selected);
    return offer?.kind === "show" ? offer.profile.id : undefined;
  }
}
