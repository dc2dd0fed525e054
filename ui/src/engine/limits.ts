// How large a profile may be, imported or stored, and what its own variables must be. Real
// aircraft stay far below every figure (the largest built-in has 40 items). A simulator change
// costs what it moves: only the rules reading a changed variable are evaluated again, and each
// phase's count follows the items that moved (bench/engine: 2,000 items, one tick moved, about
// 1 ms in Node against 25 to 60 ms when every item was counted again). What stays is the phase
// shown, built item by item: in Chromium on a loaded 2-core machine, a change that rebuilt every
// count took 130 ms with 2,000 items in phases of 50, 240 ms with phases of 200.

import { isWatchableKey, watchLimits } from "../bridge/sim-link";
import {
  copyVariable,
  identityOptions,
  isNote,
  isProfile,
  mostProfileVariables,
  type AircraftProfile,
  type ChecklistItem,
  type ProfileVariable,
} from "./profile";

export const profileLimits = {
  /** Characters of an imported text. */
  text: 2_000_000,
  phases: 100,
  itemsPerPhase: 200,
  items: 2_000,
  /** Characters of an id, a name, a label, an identity field, or a text inside a rule. */
  shortText: 200,
  /** Characters of an action. */
  longText: 2_000,
  /**
   * Levels of a rule, the rule itself being the first. A rule on one variable needs two; each
   * compound adds two (its record and its list), so eight nested compounds around a "between"
   * need eighteen.
   */
  ruleDepth: 18,
  /**
   * Values in a rule, itself included. A rule on one variable has at most six, a compound of 64
   * "between" rules 387: well past what a pilot writes, and a bound on what each state evaluates.
   */
  ruleValues: 512,
  /** A profile's extra ICAO codes and title words. */
  matchEntries: 64,
  /** A profile's own variables. */
  variables: mostProfileVariables,
  /** Characters of a variable's key: letters, digits, ".", "_" and "-". */
  variableKey: watchLimits.key,
  /** Characters of a variable's X-Plane address, a dataref name optionally with "[element]". */
  xplaneAddress: watchLimits.xplaneAddress,
  /** Characters of a variable's MSFS address, "NAME[:index][|unit]" or "L:NAME[|unit]". */
  msfsAddress: watchLimits.msfsAddress,
} as const;

export type ProfileLimit = keyof typeof profileLimits;

/**
 * The limit a profile goes past; `field` names the member whose text is too long, or the
 * variable whose key or address is refused.
 */
export interface ExceededLimit {
  limit: ProfileLimit;
  max: number;
  field?: string;
}

/** Thrown while a profile is read, and caught where the reading began. */
export class LimitError extends Error {
  constructor(readonly exceeded: ExceededLimit) {
    super(
      `${exceeded.limit} exceeds ${exceeded.max}${exceeded.field ? ` (${exceeded.field})` : ""}`,
    );
  }
}

function exceed(limit: ProfileLimit, field?: string): never {
  const exceeded: ExceededLimit = { limit, max: profileLimits[limit] };
  if (field !== undefined) exceeded.field = field;
  throw new LimitError(exceeded);
}

export function checkText(
  text: string,
  field: string,
  limit: "shortText" | "longText" = "shortText",
): string {
  if (text.length > profileLimits[limit]) exceed(limit, field);
  return text;
}

/** Checks how many phases there are, and how many items each phase has and all of them. */
export function checkCounts(itemsPerPhase: readonly number[]): void {
  if (itemsPerPhase.length > profileLimits.phases) exceed("phases");
  let items = 0;
  for (const count of itemsPerPhase) {
    if (count > profileLimits.itemsPerPhase) exceed("itemsPerPhase");
    items += count;
  }
  if (items > profileLimits.items) exceed("items");
}

/** Checks every text of a profile whose texts are all strings. */
export function checkProfileTexts(profile: AircraftProfile): void {
  // The name first: an id made from a long name is long too, and the name is what to shorten.
  for (const field of ["name", "id", ...identityOptions] as const) {
    const value = profile[field];
    if (value !== undefined) checkText(value, field);
  }
  if (profile.match !== undefined) {
    if (profile.match.length > profileLimits.matchEntries) exceed("matchEntries");
    for (const entry of profile.match) checkText(entry, "match");
  }
  for (const phase of profile.phases) {
    checkText(phase.id, "id");
    checkText(phase.name, "name");
    for (const item of phase.items) {
      checkText(item.id, "id");
      checkText(item.label, "label");
      checkText(item.action, "action", "longText");
    }
  }
}

/** How a refusal names a variable: its key, cut short when it is too long to show. */
const shownKey = (key: string): string => (key.length > 64 ? `${key.slice(0, 63)}…` : key);

/**
 * Checks what every stored profile's variables must be: not too many, each key well formed, used
 * once and not a standard variable's, each text short. The addresses are checked by an import.
 */
export function checkVariables(variables: readonly ProfileVariable[]): void {
  if (variables.length > profileLimits.variables) exceed("variables");
  const keys = new Set<string>();
  for (const { key, label, unit } of variables) {
    if (!isWatchableKey(key) || keys.has(key)) exceed("variableKey", shownKey(key));
    keys.add(key);
    if (label !== undefined) checkText(label, "label");
    if (unit !== undefined) checkText(unit, "unit");
  }
}

/** A dataref name (printable ASCII without spaces or brackets), then optionally "[element]". */
const xplaneForm = /^[\x21-\x5a\x5c\x5e-\x7e]+(\[[0-9]+\])?$/;
/** "L:NAME", or a SimVar "NAME[:index]"; then optionally "|unit". Printable ASCII throughout. */
const msfsForm =
  /^(L:[\x21-\x7b\x7d\x7e][\x20-\x7b\x7d\x7e]*|[A-Za-z][A-Za-z0-9 _]*(:[0-9]+)?)(\|[\x20-\x7b\x7d\x7e]+)?$/;

/** Whether X-Plane can be asked for this dataref address, as an import requires. */
export const isXplaneAddress = (address: string): boolean =>
  address.length <= profileLimits.xplaneAddress && xplaneForm.test(address);

/** Checks that each address is one the simulator can be asked for, as an import must. */
export function checkAddresses(variables: readonly ProfileVariable[]): void {
  for (const { key, xplane, msfs } of variables) {
    if (xplane !== undefined && !isXplaneAddress(xplane)) exceed("xplaneAddress", shownKey(key));
    if (msfs !== undefined && !(msfs.length <= profileLimits.msfsAddress && msfsForm.test(msfs)))
      exceed("msfsAddress", shownKey(key));
  }
}

/**
 * Members that name a prototype. Kept as own members they are harmless, but a copy that assigns
 * them (a state snapshot does) gives the object a new prototype and the rule other members.
 */
const prototypeKeys = new Set(["__proto__", "constructor", "prototype"]);

/**
 * A rule, whatever JSON it holds, checked against the rule limits; copied without the members
 * that name a prototype when it has any, else returned as it is (it runs for every item of a
 * library, and a copy of each rule cost more than all the rest of an import).
 */
export function readRule(rule: unknown): unknown {
  return checkRuleValue(rule, 0, { values: 0 }) ? withoutPrototypeKeys(rule) : rule;
}

/** Throws past a rule limit; true when some record has a member that names a prototype. */
function checkRuleValue(value: unknown, depth: number, counted: { values: number }): boolean {
  // Recursion stops at the depth limit, long before the stack does.
  if (++counted.values > profileLimits.ruleValues) exceed("ruleValues");
  if (typeof value === "string") checkText(value, "autoCheck");
  if (typeof value !== "object" || value === null) return false;
  if (depth >= profileLimits.ruleDepth) exceed("ruleDepth");
  let found = false;
  if (Array.isArray(value)) {
    for (const element of value) found = checkRuleValue(element, depth + 1, counted) || found;
    return found;
  }
  for (const name of Object.keys(value)) {
    found = prototypeKeys.has(checkText(name, "autoCheck")) || found;
    found = checkRuleValue((value as Record<string, unknown>)[name], depth + 1, counted) || found;
  }
  return found;
}

/** A plain copy of a checked rule value. */
function withoutPrototypeKeys(value: unknown): unknown {
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) return value.map(withoutPrototypeKeys);
  const record: Record<string, unknown> = {};
  for (const [name, member] of Object.entries(value)) {
    if (!prototypeKeys.has(name)) record[name] = withoutPrototypeKeys(member);
  }
  return record;
}

/** Whether a member name could change an object's prototype when a copy assigns it. */
export const isPrototypeKey = (name: string): boolean => prototypeKeys.has(name);

/**
 * A stored profile as the store keeps it: a plain copy in document order, its rules read like an
 * import's; undefined when it lacks the shape every view relies on or goes past a limit.
 */
export function readStoredProfile(value: unknown): AircraftProfile | undefined {
  if (!isProfile(value)) return undefined;
  try {
    checkCounts(value.phases.map((phase) => phase.items.length));
    checkProfileTexts(value);
    const copy = { schemaVersion: 1, id: value.id, name: value.name } as AircraftProfile;
    for (const field of identityOptions) {
      if (value[field] !== undefined) copy[field] = value[field];
    }
    if (value.match !== undefined) copy.match = [...value.match];
    if (value.variables !== undefined) {
      checkVariables(value.variables);
      copy.variables = value.variables.map(copyVariable);
    }
    copy.phases = value.phases.map((phase) => ({
      id: phase.id,
      name: phase.name,
      items: phase.items.map(readStoredItem),
    }));
    return copy;
  } catch (error) {
    if (error instanceof LimitError) return undefined;
    throw error;
  }
}

function readStoredItem(item: ChecklistItem): ChecklistItem {
  const copy: ChecklistItem = { id: item.id, label: item.label, action: item.action };
  if (isNote(item)) copy.kind = "note";
  if (item.autoCheck !== undefined)
    copy.autoCheck = readRule(item.autoCheck) as ChecklistItem["autoCheck"];
  return copy;
}
