// The checklist document (schema version 1) and the live records its rules read.

import type { SimSource } from "../bridge/sim-link";

export { stateVariables, type StateVariable } from "../bridge/sim-link";

/** The latest cockpit state: present variables only; the core writes null for NaN and infinity. */
export type AircraftState = Readonly<Record<string, boolean | number | null>>;

export { simSources, type SimSource } from "../bridge/sim-link";

export interface SimStatus {
  /** "none" while the core has no source. */
  source: SimSource | "none";
  connected: boolean;
}

/** The operators of a rule on one variable. */
export const autoCheckOps = ["truthy", "eq", "neq", "gt", "ge", "lt", "le", "between"] as const;

export type AutoCheckOp = (typeof autoCheckOps)[number];

/** The operators of a rule made of rules: all of them hold, or any one does. */
export const compoundOps = ["all", "any"] as const;

export type CompoundOp = (typeof compoundOps)[number];

/** How deep compound rules may nest, the outermost counting one, and how many rules each holds. */
export const compoundLimits = { depth: 8, rules: 64 } as const;

/** A rule on one variable. */
export interface VariableCheck {
  variable: string;
  op: AutoCheckOp;
  value?: boolean | number | [number, number];
}

export interface CompoundCheck {
  op: CompoundOp;
  rules: AutoCheck[];
}

/**
 * A rule that ticks an item from live data. Imported documents are not checked, so at run time
 * an item's `autoCheck` may hold any JSON value; the evaluator treats a malformed one as false.
 */
export type AutoCheck = VariableCheck | CompoundCheck;

/**
 * An aircraft's own variable, read from its dataref in X-Plane ("name" or "name[i]") and from
 * its SimVar ("NAME[:index][|unit]") or L:var ("L:NAME") in MSFS. Rules name it by `key`, as
 * they name the standard variables; the core sends its value as a number.
 */
export interface ProfileVariable {
  key: string;
  label?: string;
  unit?: string;
  xplane?: string;
  msfs?: string;
}

/** The members of a variable, in document order. */
export const variableFields = ["key", "label", "unit", "xplane", "msfs"] as const;

/** The most variables a profile may have. */
export const mostProfileVariables = 1000;

/** What an item is when it is not a step to tick: a line of text, shown and never ticked. */
export const itemKinds = ["note"] as const;

export type ItemKind = (typeof itemKinds)[number];

export interface ChecklistItem {
  id: string;
  label: string;
  action: string;
  /** Absent for a step to tick, which most items are; then never written. */
  kind?: ItemKind;
  autoCheck?: AutoCheck;
}

/**
 * Whether an item is a note: shown among the steps, never ticked, by hand or by its rule, and
 * never counted in progress. Any other kind, from a later version, reads as a step.
 */
export const isNote = (item: Pick<ChecklistItem, "kind">): boolean => item.kind === "note";

export interface ChecklistPhase {
  id: string;
  name: string;
  items: ChecklistItem[];
}

export interface AircraftProfile {
  schemaVersion: 1;
  id: string;
  name: string;
  icao?: string;
  version?: string;
  author?: string;
  language?: string;
  /**
   * More ICAO codes or title words the simulator's aircraft may show for this profile, such as a
   * variant's code; absent in most profiles, and then never written.
   */
  match?: string[];
  /** The aircraft's own variables; absent in most profiles, and then never written. */
  variables?: ProfileVariable[];
  phases: ChecklistPhase[];
}

/** The optional identity fields, in document order. */
export const identityOptions = ["icao", "version", "author", "language"] as const;

/** Freezes a JSON-like value and everything under it, so shared library data stays read-only. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

/** Stands for the selected aircraft while the aircraft list is empty; never listed or stored. */
export const emptyAircraft: AircraftProfile = deepFreeze({
  schemaVersion: 1,
  id: "",
  name: "",
  phases: [{ id: "", name: "", items: [] }],
});

export function copyJson<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

/**
 * A deep, plain copy with every record's members in document order and absent optional fields
 * left out. Works on frozen library data and on reactive proxies alike; rules are copied as they
 * are, whatever they hold.
 */
export function copyProfile(profile: AircraftProfile): AircraftProfile {
  const copy = { schemaVersion: 1, id: profile.id, name: profile.name } as AircraftProfile;
  for (const field of identityOptions) {
    if (profile[field] !== undefined) copy[field] = profile[field];
  }
  if (profile.match !== undefined) copy.match = [...profile.match];
  if (profile.variables !== undefined) copy.variables = profile.variables.map(copyVariable);
  copy.phases = profile.phases.map((phase) => ({
    id: phase.id,
    name: phase.name,
    items: phase.items.map(copyItem),
  }));
  return copy;
}

/** A plain copy of a variable, its members in document order. */
export function copyVariable(variable: ProfileVariable): ProfileVariable {
  const copy = {} as ProfileVariable;
  for (const field of variableFields) {
    if (variable[field] !== undefined) copy[field] = variable[field];
  }
  return copy;
}

/** A plain copy of an item, its members in document order; a kind it does not know is left out. */
function copyItem(item: ChecklistItem): ChecklistItem {
  const copy: ChecklistItem = { id: item.id, label: item.label, action: item.action };
  if (isNote(item)) copy.kind = "note";
  if (item.autoCheck !== undefined) copy.autoCheck = copyJson(item.autoCheck);
  return copy;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const isString = (value: unknown): value is string => typeof value === "string";

function isItem(value: unknown): value is ChecklistItem {
  return isRecord(value) && isString(value.id) && isString(value.label) && isString(value.action);
}

function isVariable(value: unknown): value is ProfileVariable {
  return (
    isRecord(value) &&
    isString(value.key) &&
    variableFields.every((field) => value[field] === undefined || isString(value[field]))
  );
}

function isPhase(value: unknown): value is ChecklistPhase {
  return (
    isRecord(value) &&
    isString(value.id) &&
    isString(value.name) &&
    Array.isArray(value.items) &&
    value.items.every(isItem)
  );
}

/** Whether a stored value has the shape every view and operation relies on. */
export function isProfile(value: unknown): value is AircraftProfile {
  return (
    isRecord(value) &&
    isString(value.id) &&
    isString(value.name) &&
    identityOptions.every((field) => value[field] === undefined || isString(value[field])) &&
    (value.match === undefined || (Array.isArray(value.match) && value.match.every(isString))) &&
    (value.variables === undefined ||
      (Array.isArray(value.variables) && value.variables.every(isVariable))) &&
    Array.isArray(value.phases) &&
    value.phases.length > 0 &&
    value.phases.every(isPhase)
  );
}
