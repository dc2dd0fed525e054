// Making, deleting and editing aircraft. Edits always change the pilot's own copy of the
// selected aircraft: a built-in is copied into `customAircraft` on its first edit.

import { ruleLeaves, ruleVariables } from "./autocheck";
import type { ChecklistDocument } from "./checklist-document.svelte";
import { keepForUndo, type ChecklistUndo } from "./checklist-undo";
import { newId } from "./ids";
import { defaultAircraft } from "./library";
import {
  checkAddresses,
  checkVariables,
  LimitError,
  profileLimits,
  type ProfileLimit,
} from "./limits";
import {
  copyJson,
  copyProfile,
  stateVariables,
  type AircraftProfile,
  type AutoCheck,
  type ChecklistItem,
  type ChecklistPhase,
  type ProfileVariable,
} from "./profile";

export type IdentityFields = Partial<Pick<AircraftProfile, "name" | "icao" | "version" | "author">>;
export type ItemFields = Partial<Pick<ChecklistItem, "label" | "action">>;

/** Why a variable is not added or changed; the core refuses a watch for the same reasons. */
export type VariableRefusal =
  /** Not 1 to 64 letters, digits, '.', '_' or '-'. */
  | "keyForm"
  | "keyStandard"
  | "keyTaken"
  | "noAddress"
  /** Not an address an import takes: see `checkAddresses`. */
  | "xplaneAddress"
  | "msfsAddress"
  /** A label or unit longer than a profile's short texts may be. */
  | "textLong"
  | "tooMany";

const keyForm = /^[A-Za-z0-9._-]{1,64}$/;

/** The variable with its texts trimmed, empty ones left out, members in document order. */
export function tidyVariable(variable: ProfileVariable): ProfileVariable {
  const tidy: ProfileVariable = { key: variable.key.trim() };
  for (const field of ["label", "unit", "xplane", "msfs"] as const) {
    const text = variable[field]?.trim();
    if (text) tidy[field] = text;
  }
  return tidy;
}

/** The limits a stored or imported profile's variables are held to, as a refusal. */
const refusalOfLimit: Partial<Record<ProfileLimit, VariableRefusal>> = {
  variables: "tooMany",
  shortText: "textLong",
  xplaneAddress: "xplaneAddress",
  msfsAddress: "msfsAddress",
};

/**
 * Why `variable` (tidied) cannot join the profile, replacing its variable `replacing` if given.
 * The key is told apart here, for the pilot; the rest is what an import of the profile checks.
 */
export function variableRefusal(
  profile: AircraftProfile,
  variable: ProfileVariable,
  replacing?: string,
): VariableRefusal | undefined {
  const others = (profile.variables ?? []).filter((other) => other.key !== replacing);
  const { key, xplane, msfs } = variable;
  if (!keyForm.test(key)) return "keyForm";
  if ((stateVariables as readonly string[]).includes(key)) return "keyStandard";
  if (others.some((other) => other.key === key)) return "keyTaken";
  if (xplane === undefined && msfs === undefined) return "noAddress";
  try {
    checkVariables([...others, variable]);
    checkAddresses([variable]);
  } catch (error) {
    const refusal = error instanceof LimitError && refusalOfLimit[error.exceeded.limit];
    if (!refusal) throw error;
    return refusal;
  }
  return undefined;
}

/** How many of the profile's items have a rule that reads `key`. */
export function itemsReading(profile: AircraftProfile, key: string): number {
  let count = 0;
  for (const phase of profile.phases) {
    for (const item of phase.items) {
      if (ruleVariables(item.autoCheck).includes(key)) count++;
    }
  }
  return count;
}

/** Moves the element at `from` to just before the one that was at `to`; false when refused. */
function moveBefore<T>(list: T[], from: number, to: number): boolean {
  const inRange = (index: number) => Number.isInteger(index) && index >= 0 && index < list.length;
  if (from === to || !inRange(from) || !inRange(to)) return false;
  const [moved] = list.splice(from, 1);
  list.splice(from < to ? to - 1 : to, 0, moved);
  return true;
}

export class ProfileEditing {
  #document: ChecklistDocument;

  constructor(document: ChecklistDocument) {
    this.#document = document;
  }

  /** A new aircraft with one empty phase, named and coded as `fields` say where they do. */
  createAircraft(fields: Pick<IdentityFields, "name" | "icao"> = {}): void {
    const id = newId("aircraft");
    const name = fields.name?.trim().slice(0, profileLimits.shortText) || "Nouvel avion";
    const icao = fields.icao?.trim().slice(0, profileLimits.shortText);
    this.#document.customAircraft.push({
      schemaVersion: 1,
      id,
      name,
      ...(icao ? { icao } : {}),
      phases: [{ id: newId("phase"), name: "Nouvelle phase", items: [] }],
    });
    this.#document.select(id);
    this.#document.save();
  }

  /** Deletes the listed aircraft `id`; the answer undoes it, none when refused. */
  deleteAircraft(id: string): ChecklistUndo | undefined {
    const document = this.#document;
    if (document.aircraft.length <= 1) return undefined;
    const undo = keepForUndo(document, [id], `${id}:`);
    document.customAircraft = document.customAircraft.filter((profile) => profile.id !== id);
    const isBuiltIn = defaultAircraft.some((profile) => profile.id === id);
    if (isBuiltIn && !document.hiddenDefaults.includes(id)) document.hiddenDefaults.push(id);
    document.removeChecks(`${id}:`);
    if (document.selectedAircraftId === id) document.select(document.aircraft[0].id);
    document.save();
    return undo;
  }

  /** The selected aircraft's profile in `customAircraft`, copied there first if it is a built-in. */
  ensureEditable(): AircraftProfile | undefined {
    const profile = this.#editable();
    this.#document.save();
    return profile;
  }

  updateIdentity(fields: IdentityFields): void {
    this.#edit((profile) => {
      for (const field of ["name", "icao", "version", "author"] as const) {
        const value = fields[field];
        if (typeof value === "string") profile[field] = value;
      }
    });
  }

  /** The extra codes and title words the aircraft also matches; none removes the field. */
  updateMatch(entries: readonly string[]): void {
    this.#edit((profile) => {
      if (entries.length === 0) delete profile.match;
      else profile.match = [...entries];
    });
  }

  addPhase(): void {
    this.#edit((profile) => {
      const phase = { id: newId("phase"), name: "Nouvelle phase", items: [] };
      profile.phases.push(phase);
      this.#document.selectedPhaseId = phase.id;
    });
  }

  renamePhase(name: string): void {
    this.#editPhase((phase) => {
      phase.name = name;
    });
  }

  deletePhase(): void {
    this.#edit((profile) => {
      if (profile.phases.length <= 1) return;
      const index = profile.phases.findIndex(
        (phase) => phase.id === this.#document.selectedPhaseId,
      );
      if (index < 0) return;
      profile.phases.splice(index, 1);
      this.#document.selectedPhaseId = profile.phases[Math.max(0, index - 1)].id;
    });
  }

  reorderPhases(from: number, to: number): void {
    this.#edit((profile) => moveBefore(profile.phases, from, to));
  }

  reorderItems(from: number, to: number): void {
    this.#editPhase((phase) => moveBefore(phase.items, from, to));
  }

  addItem(): void {
    this.#editPhase((phase) => {
      phase.items.push({ id: newId("item"), label: "Nouvel item", action: "" });
    });
  }

  updateItem(itemId: string, fields: ItemFields): void {
    this.#editItem(itemId, (item) => {
      if (typeof fields.label === "string") item.label = fields.label;
      if (typeof fields.action === "string") item.action = fields.action;
    });
  }

  deleteItem(itemId: string): void {
    this.#editPhase((phase) => {
      phase.items = phase.items.filter((item) => item.id !== itemId);
    });
  }

  setItemAutoCheck(itemId: string, rule?: AutoCheck): void {
    this.#editItem(itemId, (item) => {
      if (rule) item.autoCheck = copyJson(rule);
      else delete item.autoCheck;
    });
  }

  /** Adds an aircraft's own variable; the answer says why it was refused, none when added. */
  addVariable(variable: ProfileVariable): VariableRefusal | undefined {
    return this.#editVariables((profile, variables) => {
      const added = tidyVariable(variable);
      const refusal = variableRefusal(profile, added);
      if (!refusal) variables.push(added);
      return refusal;
    });
  }

  /** Replaces the variable `key`; a new key is carried into every rule that read the old one. */
  updateVariable(key: string, variable: ProfileVariable): VariableRefusal | undefined {
    return this.#editVariables((profile, variables) => {
      const index = variables.findIndex((candidate) => candidate.key === key);
      if (index < 0) return undefined;
      const changed = tidyVariable(variable);
      const refusal = variableRefusal(profile, changed, key);
      if (refusal) return refusal;
      variables[index] = changed;
      if (changed.key !== key) renameInRules(profile, key, changed.key);
      return undefined;
    });
  }

  /** Removes the variable `key`; rules that read it stay as written. */
  removeVariable(key: string): void {
    this.#edit((profile) => {
      const variables = (profile.variables ?? []).filter((variable) => variable.key !== key);
      if (variables.length > 0) profile.variables = variables;
      else delete profile.variables;
    });
  }

  #editVariables(
    change: (profile: AircraftProfile, variables: ProfileVariable[]) => VariableRefusal | undefined,
  ): VariableRefusal | undefined {
    let refusal: VariableRefusal | undefined;
    this.#edit((profile) => {
      const variables = profile.variables ?? [];
      refusal = change(profile, variables);
      if (variables.length > 0) profile.variables = variables;
    });
    return refusal;
  }

  #editable(): AircraftProfile | undefined {
    const document = this.#document;
    if (!document.hasAircraft) return undefined;
    const id = document.selectedAircraft.id;
    const own = document.customAircraft.find((profile) => profile.id === id);
    if (own) return own;
    document.customAircraft.push(copyProfile(document.selectedAircraft));
    return document.customAircraft[document.customAircraft.length - 1];
  }

  /** Copy-on-write first, whatever the edit then decides, and one save at the end. */
  #edit(change: (profile: AircraftProfile) => void): void {
    const profile = this.#editable();
    if (profile) {
      change(profile);
      this.#document.edits++;
    }
    this.#document.save();
  }

  #editPhase(change: (phase: ChecklistPhase) => void): void {
    this.#edit((profile) => {
      const phase = this.#document.phaseOf(profile);
      if (phase) change(phase);
    });
  }

  #editItem(itemId: string, change: (item: ChecklistItem) => void): void {
    this.#editPhase((phase) => {
      const item = phase.items.find((candidate) => candidate.id === itemId);
      if (item) change(item);
    });
  }
}

function renameInRules(profile: AircraftProfile, from: string, to: string): void {
  for (const phase of profile.phases) {
    for (const item of phase.items) {
      for (const leaf of ruleLeaves(item.autoCheck)) {
        if (leaf.variable === from) leaf.variable = to;
      }
    }
  }
}
