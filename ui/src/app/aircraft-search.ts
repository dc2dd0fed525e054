import type { AircraftProfile } from "../engine/profile";

/** Blank search: every aircraft; otherwise those whose name or ICAO code contains the text. */
export function matchAircraft(
  aircraft: readonly AircraftProfile[],
  search: string,
): AircraftProfile[] {
  const wanted = search.trim().toLowerCase();
  if (!wanted) return [...aircraft];
  return aircraft.filter(
    (profile) =>
      profile.name.toLowerCase().includes(wanted) ||
      (profile.icao ?? "").toLowerCase().includes(wanted),
  );
}
