// Where the simulators listen, as the pilot writes it in the settings. The rules are the core's
// ("set_sim_address" refuses what they refuse), so a field can say what is wrong while the pilot
// types instead of after a round trip; only the host look-up is left to the core.

import type { SimStatus } from "../engine/profile";

export type AddressedSource = "msfs" | "xplane";

/** X-Plane listens on a known port; SimConnect's is whatever the simulator's configuration says. */
export const xplaneDefaultPort = 49000;
export const xplaneDefaultAddress = `127.0.0.1:${xplaneDefaultPort}`;

/** Why a text is not an address: the host part, the port part, or a port that is missing. */
export type AddressProblem = "host" | "port" | "needsPort";

const hexDigitsColonsDots = /^[0-9a-f:.]+$/i;
const hostNameCharacters = /^[a-z0-9.-]+$/i;
const digits = /^[0-9]{1,5}$/;

// A host name (letters, digits, '-' and '.' between labels) or an IPv4 literal.
function isHostName(host: string): boolean {
  return (
    host.length > 0 &&
    host.length <= 253 &&
    !host.startsWith(".") &&
    !host.endsWith(".") &&
    !host.includes("..") &&
    hostNameCharacters.test(host)
  );
}

function isPort(text: string): boolean {
  if (!digits.test(text)) return false;
  const port = Number(text);
  return port >= 1 && port <= 65535;
}

function portProblem(port: string | undefined, source: AddressedSource): AddressProblem | null {
  if (port === undefined) return source === "xplane" ? null : "needsPort";
  return isPort(port) ? null : "port";
}

/**
 * What is wrong with `text` as the address of `source`, or null when the core will take it:
 * "HOST:PORT", "[IPv6]:PORT", and for X-Plane also a host alone or a bare IPv6 literal.
 */
export function addressProblem(source: AddressedSource, text: string): AddressProblem | null {
  if (text.startsWith("[")) {
    const close = text.indexOf("]");
    if (close < 0 || !hexDigitsColonsDots.test(text.slice(1, close))) return "host";
    const rest = text.slice(close + 1);
    if (rest !== "" && !rest.startsWith(":")) return "host";
    return portProblem(rest === "" ? undefined : rest.slice(1), source);
  }
  // Two colons or more: a bare IPv6 literal, which cannot carry a port.
  if (text.split(":").length > 2) {
    return hexDigitsColonsDots.test(text) ? portProblem(undefined, source) : "host";
  }
  const colon = text.indexOf(":");
  const host = colon < 0 ? text : text.slice(0, colon);
  if (!isHostName(host)) return "host";
  return portProblem(colon < 0 ? undefined : text.slice(colon + 1), source);
}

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

/** What the checklist says while a simulator source is chosen and not connected. */
export type SimWait =
  { kind: "waiting"; simulator: string; address: string } | { kind: "msfsWithoutAddress" } | null;

const simulatorNames: Record<AddressedSource, string> = { msfs: "MSFS", xplane: "X-Plane" };

/** Nothing for the mock source, before the core reports a source, or once connected. */
export function simWait(
  status: SimStatus,
  addresses: { readonly msfsAddress: string; readonly xplaneAddress: string },
): SimWait {
  if (status.connected || (status.source !== "msfs" && status.source !== "xplane")) return null;
  const stored = status.source === "msfs" ? addresses.msfsAddress : addresses.xplaneAddress;
  const address = addressInUse(status.source, stored);
  if (address === null) return { kind: "msfsWithoutAddress" };
  return { kind: "waiting", simulator: simulatorNames[status.source], address };
}
