// Making, deleting and editing aircraft. Edits always change the pilot's own copy of the
// selected aircraft: a built-in is copied into `customAircraft` on its first edit.

import type { ChecklistDocument } from "./checklist-document.svelte";
import { keepForUndo, type ChecklistUndo } from "./checklist-undo";
import { newId } from "./ids";
import { defaultAircraft } from "./library";
import {
  copyJson,
  copyProfile,
  type AircraftProfile,
  type AutoCheck,
  type ChecklistItem,
  type ChecklistPhase,
} from "./profile";

export type IdentityFields = Partial<Pick<AircraftProfile, "name" | "icao" | "version" | "author">>;
export type ItemFields = Partial<Pick<ChecklistItem, "label" | "action">>;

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

  createAircraft(): void {
    const id = newId("aircraft");
    this.#document.customAircraft.push({
      schemaVersion: 1,
      id,
      name: "Nouvel avion",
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
