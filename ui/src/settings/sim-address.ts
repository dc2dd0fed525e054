// Where the simulators listen, as the pilot writes it in the settings. The grammar is the core's
// (bridge/sim-link.ts), so a field can say what is wrong while the pilot types instead of after a
// round trip; only the host look-up is left to the core.

import { addressProblem, type AddressedSource } from "../bridge/sim-link";

export { addressProblem, type AddressProblem, type AddressedSource } from "../bridge/sim-link";

/** X-Plane listens on a known port; SimConnect's is whatever the simulator's configuration says. */
export const xplaneDefaultPort = 49000;
export const xplaneDefaultAddress = `127.0.0.1:${xplaneDefaultPort}`;

/** A stored address the settings may keep: empty (the default) or one the core will take. */
export function isStorableAddress(source: AddressedSource, text: string): boolean {
  return text === "" || addressProblem(source, text) === null;
}

/**
 * The address the core should use for what the settings hold, or null when there is none to
 * send: X-Plane's empty field means its default, MSFS has no default.
 */
export function addressInUse(source: AddressedSource, stored: string): string | null {
  if (stored !== "") return stored;
  return source === "xplane" ? xplaneDefaultAddress : null;
}
