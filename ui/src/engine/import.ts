// Reading a profile document: lenient, it fills in what it can and refuses only what a profile
// cannot do without, or what goes past the size limits. The error texts are French whatever the
// interface language; a limit is returned as such, for the interface to name in its language.

import {
  checkAddresses,
  checkCounts,
  checkProfileTexts,
  checkVariables,
  LimitError,
  profileLimits,
  readRule,
  type ExceededLimit,
} from "./limits";
import {
  identityOptions,
  type AircraftProfile,
  type AutoCheck,
  type ChecklistItem,
  type ChecklistPhase,
  type ProfileVariable,
} from "./profile";

export type ParseResult =
  | { ok: true; profile: AircraftProfile; errors: []; exceeded?: undefined }
  | { ok: false; errors: string[]; exceeded?: undefined }
  | { ok: false; errors: []; exceeded: ExceededLimit };

export const importErrors = {
  invalidJson: "JSON invalide : impossible de le lire.",
  notAnObject: "Le contenu doit être un objet avion.",
  missingName: "Nom de l'avion manquant (champ « name » ou « aircraft »).",
  missingPhases: "Aucune phase de vol (champ « phases » manquant ou vide).",
} as const;

type JsonRecord = Record<string, unknown> | unknown[];

/** The text itself when it holds a character other than Unicode white space; never trimmed. */
export function nonBlank(value: unknown): string | undefined {
  // JavaScript's \s covers Unicode white space and the byte-order mark, all but U+0085.
  return typeof value === "string" && /[^\s\u0085]/.test(value) ? value : undefined;
}

/** Lower case, accents dropped, every other run of non [a-z0-9] turned into one "-". */
export function slugify(text: string): string {
  return text
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
}

export function asRecord(value: unknown): JsonRecord {
  return typeof value === "object" && value !== null ? (value as JsonRecord) : {};
}

/** A member of the document's own, so that "constructor" and the like never come from a prototype. */
function member(record: JsonRecord, name: string): unknown {
  return Object.hasOwn(record, name) ? (record as Record<string, unknown>)[name] : undefined;
}

export function parseProfile(input: unknown): ParseResult {
  let document = input;
  if (typeof input === "string") {
    if (input.length > profileLimits.text) {
      return { ok: false, errors: [], exceeded: { limit: "text", max: profileLimits.text } };
    }
    try {
      document = JSON.parse(input);
    } catch {
      return { ok: false, errors: [importErrors.invalidJson] };
    }
  }
  if (typeof document !== "object" || document === null) {
    return { ok: false, errors: [importErrors.notAnObject] };
  }
  const root = document as JsonRecord;

  const errors: string[] = [];
  const name = nonBlank(member(root, "name")) ?? nonBlank(member(root, "aircraft"));
  if (name === undefined) errors.push(importErrors.missingName);
  const phases = member(root, "phases");
  if (!Array.isArray(phases) || phases.length === 0) errors.push(importErrors.missingPhases);
  if (name === undefined || !Array.isArray(phases) || phases.length === 0) {
    return { ok: false, errors };
  }

  try {
    return { ok: true, profile: readProfile(root, name, phases), errors: [] };
  } catch (error) {
    if (error instanceof LimitError) return { ok: false, errors: [], exceeded: error.exceeded };
    throw error;
  }
}

/** The extra codes and title words; what is not a text, or is blank, is left out. */
function readMatch(list: unknown[]): string[] {
  return list.flatMap((entry) => {
    const text = nonBlank(entry);
    return text === undefined ? [] : [text];
  });
}

/** The profile of a document with a name and phases; throws a LimitError past a limit. */
function readProfile(root: JsonRecord, name: string, phases: unknown[]): AircraftProfile {
  const lists = phases.map(itemList);
  checkCounts(lists.map((list) => list.length));
  const icao = nonBlank(member(root, "icao"));
  const id =
    nonBlank(member(root, "id")) ||
    slugify(name) ||
    (icao !== undefined && slugify(icao)) ||
    "imported-aircraft";

  const profile = { schemaVersion: 1, id, name } as AircraftProfile;
  for (const field of identityOptions) {
    const value = nonBlank(member(root, field));
    if (value !== undefined) profile[field] = value;
  }
  const match = member(root, "match");
  if (Array.isArray(match)) profile.match = readMatch(match);
  const variables = member(root, "variables");
  if (Array.isArray(variables)) profile.variables = readVariables(variables);
  profile.phases = phases.map((element, index) => readPhase(element, index, lists[index]));
  checkProfileTexts(profile);
  return profile;
}

/**
 * A profile's own variables: each key exactly as written, the other members when they hold a
 * text. Lenient with what it can leave out, strict with what would reach the simulator: throws a
 * LimitError for a key or an address it cannot be asked for.
 */
function readVariables(list: unknown[]): ProfileVariable[] {
  const variables = list.map((element) => {
    const record = asRecord(element);
    const key = member(record, "key");
    const variable: ProfileVariable = { key: typeof key === "string" ? key : "" };
    for (const field of ["label", "unit", "xplane", "msfs"] as const) {
      const value = nonBlank(member(record, field));
      if (value !== undefined) variable[field] = value;
    }
    return variable;
  });
  checkVariables(variables);
  checkAddresses(variables);
  return variables;
}

/** A phase's items, taken from "items" or else from "lines". */
function itemList(element: unknown): unknown[] {
  const record = asRecord(element);
  const items = member(record, "items");
  const lines = member(record, "lines");
  return Array.isArray(items) ? items : Array.isArray(lines) ? lines : [];
}

function readPhase(element: unknown, index: number, list: unknown[]): ChecklistPhase {
  const record = asRecord(element);
  return {
    id: nonBlank(member(record, "id")) ?? `phase-${index + 1}`,
    name: nonBlank(member(record, "name")) ?? `Phase ${index + 1}`,
    items: list.map(readItem),
  };
}

function readItem(element: unknown, index: number): ChecklistItem {
  const record = asRecord(element);
  const item: ChecklistItem = {
    id: nonBlank(member(record, "id")) ?? `item-${index + 1}`,
    label: nonBlank(member(record, "label")) ?? "",
    action: nonBlank(member(record, "action")) ?? "",
  };
  if (member(record, "kind") === "note") item.kind = "note";
  // Rules pass through unchecked but for their size; a malformed one evaluates to false.
  if (Object.hasOwn(record, "autoCheck")) {
    item.autoCheck = readRule(member(record, "autoCheck")) as AutoCheck;
  }
  return item;
}
