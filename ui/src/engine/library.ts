// The eleven built-in profiles, in library order. They are data (library.json), checked as the
// build reads them (library-check.ts), so here they are only typed. Frozen: editing one goes
// through a copy.

import library from "./library.json";
import { deepFreeze, type AircraftProfile } from "./profile";

export const defaultAircraft: readonly AircraftProfile[] = deepFreeze(
  library as unknown as AircraftProfile[],
);
