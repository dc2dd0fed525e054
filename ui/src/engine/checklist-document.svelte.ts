// The checklist data the store's pieces share: the selection, the manual overrides, the pilot's
// profiles and the hidden built-ins, with the aircraft list they make. It reads the stored
// document, takes in other screens' changes, and writes itself when a piece calls `save`.

import { SvelteMap } from "svelte/reactivity";
import type { DocumentStorage } from "../bridge/storage";
import type { ManualCheck } from "./autocheck";
import { defaultAircraft } from "./library";
import { emptyAircraft, type AircraftProfile, type ChecklistPhase } from "./profile";
import { checklistKey, documentOf, readStored, type StoredChecklist } from "./stored-checklist";

/** Built-ins in library order unless hidden; each custom profile takes its id's place or is appended. */
export function listAircraft(
  customAircraft: readonly AircraftProfile[],
  hiddenDefaults: readonly string[],
): AircraftProfile[] {
  const list: AircraftProfile[] = [];
  const positions = new Map<string, number>();
  const place = (profile: AircraftProfile) => {
    const at = positions.get(profile.id);
    if (at === undefined) {
      positions.set(profile.id, list.length);
      list.push(profile);
    } else {
      list[at] = profile;
    }
  };
  defaultAircraft.filter((profile) => !hiddenDefaults.includes(profile.id)).forEach(place);
  customAircraft.forEach(place);
  return list;
}

export class ChecklistDocument {
  #storage: DocumentStorage;
  /** The last document written or read, so that an operation that changes nothing writes nothing. */
  #savedText = "";

  // The pieces change these in place, then call `save`.
  selectedAircraftId = $state("");
  selectedPhaseId = $state("");
  readonly manualChecks = new SvelteMap<string, ManualCheck>();
  customAircraft = $state<AircraftProfile[]>([]);
  hiddenDefaults = $state<string[]>([]);
  /**
   * Counts the edits of the user's profiles, any of which may change ids or the item lists: the
   * rule index is built again after each.
   */
  edits = $state(0);

  #aircraft = $derived(listAircraft(this.customAircraft, this.hiddenDefaults));
  #selectedAircraft = $derived(
    this.#aircraft.find((profile) => profile.id === this.selectedAircraftId) ??
      this.#aircraft[0] ??
      emptyAircraft,
  );
  #selectedPhase = $derived(
    this.#selectedAircraft.phases.find((phase) => phase.id === this.selectedPhaseId) ??
      this.#selectedAircraft.phases[0],
  );

  constructor(storage: DocumentStorage) {
    this.#storage = storage;
    this.#take(readStored(storage.loadStored<unknown>(checklistKey, {})));
    storage.onChanged(checklistKey, () => this.#readAgain());
  }

  /** The aircraft list every view shows. */
  get aircraft(): readonly AircraftProfile[] {
    return this.#aircraft;
  }
  get selectedAircraft(): AircraftProfile {
    return this.#selectedAircraft;
  }
  get selectedPhase(): ChecklistPhase {
    return this.#selectedPhase;
  }
  get hasAircraft(): boolean {
    return this.#aircraft.length > 0;
  }

  // Selection

  selectAircraft(id: string): void {
    if (this.select(id)) this.save();
  }

  selectPhase(id: string): void {
    this.selectedPhaseId = id;
    this.save();
  }

  gotoPhaseOffset(step: number): void {
    const phases = this.#selectedAircraft.phases;
    const index = phases.findIndex((phase) => phase.id === this.selectedPhaseId) + step;
    if (Number.isInteger(index) && index >= 0 && index < phases.length) {
      this.selectPhase(phases[index].id);
    }
  }

  /** Selects a listed aircraft and its first phase, unsaved; false when the id is not listed. */
  select(id: string): boolean {
    const profile = this.#aircraft.find((candidate) => candidate.id === id);
    if (!profile) return false;
    this.selectedAircraftId = profile.id;
    this.selectedPhaseId = profile.phases[0].id;
    return true;
  }

  /** The phase of `profile` with the selected id, with no fallback to its first. */
  phaseOf(profile: AircraftProfile): ChecklistPhase | undefined {
    return profile.phases.find((phase) => phase.id === this.selectedPhaseId);
  }

  removeChecks(prefix: string): void {
    for (const key of [...this.manualChecks.keys()]) {
      if (key.startsWith(prefix)) this.manualChecks.delete(key);
    }
  }

  /** Writes the document when it differs from the last one written or read. */
  save(): void {
    const document = documentOf(this);
    const text = JSON.stringify(document);
    if (text === this.#savedText) return;
    this.#savedText = text;
    this.#storage.saveStored(checklistKey, document);
  }

  /** Another screen changed the document: it replaces what this one shows, in place. */
  #readAgain(): void {
    const stored = readStored(this.#storage.loadStored<unknown>(checklistKey, {}));
    // The core's text of the document this screen wrote differs only in its spelling.
    const unchanged = JSON.stringify(documentOf(stored)) === this.#savedText;
    if (!unchanged || stored.unusable.length > 0) this.#take(stored);
  }

  /** Shows a document read from the storage, keeping aside what it cannot use. */
  #take(stored: StoredChecklist): void {
    this.selectedAircraftId = stored.selectedAircraftId;
    this.selectedPhaseId = stored.selectedPhaseId;
    this.manualChecks.clear();
    for (const [key, check] of stored.manualChecks) {
      this.manualChecks.set(key, { value: check.value, base: check.base });
    }
    this.customAircraft = stored.customAircraft;
    this.hiddenDefaults = stored.hiddenDefaults;
    this.#savedText = JSON.stringify(documentOf(this));
    // The storage writes nothing of the document before these copies are made. The document
    // is then saved without them, so that the next start does not copy them again.
    for (const { value, part } of stored.unusable)
      this.#storage.setAside(checklistKey, value, part);
    if (stored.unusable.length > 0) {
      this.#savedText = "";
      this.save();
    }
  }
}
