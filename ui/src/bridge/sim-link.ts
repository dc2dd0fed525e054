// What the core's simulator link accepts, as the page needs to know it: the variables it sends
// of its own, the sources it can select, the address grammar "set_sim_address" takes and the
// variables "watch_variables" takes. The core refuses what these refuse, so the settings can say
// what is wrong while the pilot types, and the fake core answers alike.

/** The seventeen variables the core sends, in the order the editor offers them. */
export const stateVariables = [
  "gear.down",
  "flaps.position",
  "parkingBrake",
  "avionics.master",
  "battery.master",
  "lights.landing",
  "lights.beacon",
  "engine.running",
  "altitude.msl",
  "speed.ias",
  "lights.strobe",
  "lights.nav",
  "lights.taxi",
  "pitot.heat",
  "autopilot.master",
  "spoilers.armed",
  "seatbelt.sign",
] as const;

export type StateVariable = (typeof stateVariables)[number];

const standardVariables: ReadonlySet<string> = new Set(stateVariables);

/** The simulator sources the pilot can choose, in the order the selector offers them. */
export const simSources = ["mock", "msfs", "xplane"] as const;

export type SimSource = (typeof simSources)[number];

/** The sources that connect to an address. */
export type AddressedSource = Exclude<SimSource, "mock">;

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

/** An address the core takes (its host, still to be looked up), or why not, in the core's words. */
export type ParsedAddress = { host: string } | { problem: AddressProblem; why: string };

const hostProblem = (why: string): ParsedAddress => ({ problem: "host", why });

function withPort(host: string, port: string | undefined, source: AddressedSource): ParsedAddress {
  if (port === undefined) {
    return source === "xplane"
      ? { host }
      : { problem: "needsPort", why: "the address needs a port: HOST:PORT" };
  }
  return isPort(port)
    ? { host }
    : { problem: "port", why: `"${port}" is not a port from 1 to 65535` };
}

/**
 * Reads `text` as the address of `source` the way "set_sim_address" does: "HOST:PORT",
 * "[IPv6]:PORT", and for X-Plane also a host alone or a bare IPv6 literal.
 */
export function parseSimAddress(source: AddressedSource, text: string): ParsedAddress {
  if (text === "") return hostProblem("the address is empty");
  if (text.startsWith("[")) {
    const close = text.indexOf("]");
    if (close < 0) return hostProblem("a '[' without its ']'");
    const host = text.slice(1, close);
    if (!hexDigitsColonsDots.test(host)) return hostProblem(`"${host}" is not an IPv6 address`);
    const rest = text.slice(close + 1);
    if (rest !== "" && !rest.startsWith(":")) return hostProblem("expected ':' after ']'");
    return withPort(host, rest === "" ? undefined : rest.slice(1), source);
  }
  // Two colons or more: a bare IPv6 literal, which cannot carry a port.
  if (text.split(":").length > 2) {
    if (!hexDigitsColonsDots.test(text)) return hostProblem(`"${text}" is not an address`);
    return withPort(text, undefined, source);
  }
  const colon = text.indexOf(":");
  const host = colon < 0 ? text : text.slice(0, colon);
  if (!isHostName(host)) return hostProblem(`"${host}" is not a host name or address`);
  return withPort(host, colon < 0 ? undefined : text.slice(colon + 1), source);
}

/** What is wrong with `text` as the address of `source`, or null when the core will take it. */
export function addressProblem(source: AddressedSource, text: string): AddressProblem | null {
  const parsed = parseSimAddress(source, text);
  return "problem" in parsed ? parsed.problem : null;
}

/** An aircraft's own variable as "watch_variables" takes it: its key and its addresses. */
export interface WatchedVariable {
  key: string;
  xplane?: string;
  msfs?: string;
}

/** An entry of the list "watch_variables" is given, whatever its members hold. */
type WatchedEntry = { readonly [member in keyof WatchedVariable]?: unknown };

/**
 * What "watch_variables" takes at the most: variables, characters of a key, characters of an
 * X-Plane address, bytes of an MSFS address.
 */
export const watchLimits = {
  variables: 1000,
  key: 64,
  xplaneAddress: 399,
  msfsAddress: 255,
} as const;

const watchedKeyForm = new RegExp(`^[A-Za-z0-9._-]{1,${watchLimits.key}}$`);
const printableAscii = /^[\x20-\x7e]*$/;
const utf8Length = (text: string): number => new TextEncoder().encode(text).length;

/** Whether an aircraft's own variable may have this key: well formed, and no standard one's. */
export function isWatchableKey(key: string): boolean {
  return watchedKeyForm.test(key) && !standardVariables.has(key);
}

/**
 * Why "watch_variables" refuses one entry of its list, in the core's words, or undefined when it
 * takes it: a key of its own, and each address given one the simulator can be asked for.
 */
export function watchedVariableProblem(entry: WatchedEntry): string | undefined {
  const { key, xplane, msfs } = entry;
  if (typeof key !== "string") return '"key" must be a string';
  if (!watchedKeyForm.test(key))
    return `the key must be 1 to ${watchLimits.key} letters, digits, '.', '_' or '-'`;
  if (standardVariables.has(key)) return "the key is a standard variable's";
  if (xplane !== undefined && typeof xplane !== "string") return '"xplane" must be a string';
  if (msfs !== undefined && typeof msfs !== "string") return '"msfs" must be a string';
  if (xplane === undefined && msfs === undefined) return 'neither "xplane" nor "msfs" is given';
  const { xplaneAddress, msfsAddress } = watchLimits;
  if (
    xplane !== undefined &&
    !(xplane !== "" && xplane.length <= xplaneAddress && printableAscii.test(xplane))
  )
    return `the X-Plane address must be 1 to ${xplaneAddress} printable ASCII characters`;
  if (msfs !== undefined && !(msfs !== "" && utf8Length(msfs) <= msfsAddress))
    return `the MSFS address must be 1 to ${msfsAddress} bytes`;
  return undefined;
}

/** How a refusal names an entry: its position from 1, and its key when that is well formed. */
export function watchedEntryName(position: number, entry: WatchedEntry): string {
  const { key } = entry;
  const shown = typeof key === "string" && watchedKeyForm.test(key) ? ` ("${key}")` : "";
  return `variable ${position + 1}${shown}`;
}
