// The single owner of checklist data: the user's profiles, the hidden built-ins, the selection
// and the manual overrides. Saved under "fdc:checklist" after every change.

import { untrack } from "svelte";
import { SvelteMap } from "svelte/reactivity";
import type { AsidePart, DocumentStorage } from "../bridge/storage";
import { autoResult, checkKey, type ManualCheck } from "./autocheck";
import { newId } from "./ids";
import { defaultAircraft } from "./library";
import { isPrototypeKey, readStoredProfile } from "./limits";
import {
  copyJson,
  copyProfile,
  emptyAircraft,
  isRecord,
  type AircraftProfile,
  type AircraftState,
  type AutoCheck,
  type ChecklistItem,
  type ChecklistPhase,
} from "./profile";

export const checklistKey = "fdc:checklist";

export type IdentityFields = Partial<Pick<AircraftProfile, "name" | "icao" | "version" | "author">>;
export type ItemFields = Partial<Pick<ChecklistItem, "label" | "action">>;

export interface ChecklistStoreOptions {
  storage: DocumentStorage;
  /** The live aircraft state, read when a whole phase is ticked. */
  liveState?: () => AircraftState;
}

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

function changedBuiltIns(
  customAircraft: readonly AircraftProfile[],
  hiddenDefaults: readonly string[],
): BuiltInChange[] {
  const shipped = (profile: AircraftProfile) => JSON.stringify(copyProfile(profile));
  return defaultAircraft.flatMap((profile): BuiltInChange[] => {
    const own = customAircraft.filter((candidate) => candidate.id === profile.id);
    if (hiddenDefaults.includes(profile.id)) {
      return own.length === 0 ? [{ profile, change: "deleted" }] : [];
    }
    const edited = own.some((candidate) => shipped(candidate) !== shipped(profile));
    return edited ? [{ profile, change: "edited" }] : [];
  });
}

type ItemRule = Pick<ChecklistItem, "autoCheck">;

/**
 * Each listed item's rule under its check key; ids may repeat, so one key can name several items.
 * The rules are plain copies: reading them through the profiles' state proxies on every aircraft
 * state cost several times the comparisons themselves.
 */
function rulesByKey(aircraft: readonly AircraftProfile[]): Map<string, ItemRule[]> {
  const index = new Map<string, ItemRule[]>();
  for (const profile of aircraft) {
    for (const phase of profile.phases) {
      for (const item of phase.items) {
        const key = checkKey(profile.id, phase.id, item.id);
        const rule = { autoCheck: $state.snapshot(item.autoCheck) };
        const rules = index.get(key);
        if (rules) rules.push(rule);
        else index.set(key, [rule]);
      }
    }
  }
  return index;
}

function stateWatchOf(index: Map<string, ItemRule[]>): Record<string, number[]> {
  const watch = new Map<string, Set<number>>();
  for (const rules of index.values()) {
    for (const { autoCheck } of rules) {
      if (!isRecord(autoCheck) || typeof autoCheck.variable !== "string") continue;
      const numbers = watch.get(autoCheck.variable) ?? new Set<number>();
      watch.set(autoCheck.variable, numbers);
      // A number is truthy when it is not 0.
      if (autoCheck.op === "truthy") numbers.add(0);
      const values = Array.isArray(autoCheck.value) ? autoCheck.value : [autoCheck.value];
      for (const value of values) {
        if (typeof value === "number" && Number.isFinite(value)) numbers.add(value);
      }
    }
  }
  return Object.fromEntries(
    [...watch].map(([name, numbers]) => [name, [...numbers].sort((a, b) => a - b)]),
  );
}

/** Moves the element at `from` to just before the one that was at `to`; false when refused. */
function moveBefore<T>(list: T[], from: number, to: number): boolean {
  const inRange = (index: number) => Number.isInteger(index) && index >= 0 && index < list.length;
  if (from === to || !inRange(from) || !inRange(to)) return false;
  const [moved] = list.splice(from, 1);
  list.splice(from < to ? to - 1 : to, 0, moved);
  return true;
}

const isManualCheck = (value: unknown): value is ManualCheck =>
  isRecord(value) && typeof value.value === "boolean" && typeof value.base === "boolean";

/** Stored data the store cannot use, to be kept aside rather than lost at the next save. */
interface Unusable {
  value: unknown;
  part?: AsidePart;
}

/** How a notice names a profile put aside: its name, else its id, else its place in the list. */
function profileLabel(entry: unknown, index: number): string {
  const record = isRecord(entry) ? entry : {};
  const label = [record.name, record.id].find(
    (text): text is string => typeof text === "string" && text.trim() !== "",
  );
  if (label === undefined) return `#${index + 1}`;
  return label.length > 80 ? `${label.slice(0, 79)}…` : label;
}

/**
 * The stored document read leniently: what is absent or null takes its default. A member of the
 * wrong type, a profile that is damaged or past the limits, or a document that is no record at
 * all, is listed as unusable; a broken override or hidden id is only dropped.
 */
function readStored(stored: unknown) {
  const unusable: Unusable[] = [];
  if (!isRecord(stored) && stored !== null && stored !== undefined)
    unusable.push({ value: stored });
  const document = isRecord(stored) ? stored : {};
  const member = <T>(name: string, isValid: (value: unknown) => value is T): T | undefined => {
    const value = document[name];
    if (value === undefined || value === null) return undefined;
    if (isValid(value)) return value;
    unusable.push({ value: { [name]: value }, part: { member: name } });
    return undefined;
  };
  const isText = (value: unknown): value is string => typeof value === "string";
  const isList = (value: unknown): value is unknown[] => Array.isArray(value);

  const selectedAircraftId = member("selectedAircraftId", isText) ?? defaultAircraft[0].id;
  const selectedPhaseId = member("selectedPhaseId", isText) ?? defaultAircraft[0].phases[0].id;
  const checks = member("manualChecks", isRecord) ?? {};
  const customAircraft: AircraftProfile[] = [];
  (member("customAircraft", isList) ?? []).forEach((entry, index) => {
    const profile = readStoredProfile(entry);
    if (profile) customAircraft.push(profile);
    else unusable.push({ value: entry, part: { profile: profileLabel(entry, index) } });
  });
  return {
    selectedAircraftId,
    selectedPhaseId,
    manualChecks: Object.entries(checks).filter(
      (entry): entry is [string, ManualCheck] =>
        !isPrototypeKey(entry[0]) && isManualCheck(entry[1]),
    ),
    customAircraft,
    hiddenDefaults: (member("hiddenDefaults", isList) ?? []).filter(isText),
    unusable,
  };
}

/** One profile id as it stood before an undoable change. */
interface KeptProfile {
  id: string;
  /** The pilot's own profiles under the id, each with its place in `customAircraft`. */
  own: { profile: AircraftProfile; at: number }[];
  /** Its place in `hiddenDefaults`, if it was hidden. */
  hiddenAt?: number;
}

/** What an undoable change took, for `undo` to put back. */
export interface ChecklistUndo {
  profiles: KeptProfile[];
  /** The overrides whose keys begin with `prefix`, when the change removed any. */
  checks?: { prefix: string; entries: [string, ManualCheck][] };
  selectedAircraftId: string;
  selectedPhaseId: string;
}

/** A built-in profile that is not listed as shipped, and why. */
export interface BuiltInChange {
  profile: AircraftProfile;
  change: "deleted" | "edited";
}

interface ChecklistParts {
  selectedAircraftId: string;
  selectedPhaseId: string;
  manualChecks: Iterable<readonly [string, ManualCheck]>;
  customAircraft: readonly AircraftProfile[];
  hiddenDefaults: readonly string[];
}

/** The document saved under "fdc:checklist", its members in their stored order. */
function documentOf(parts: ChecklistParts) {
  return {
    selectedAircraftId: parts.selectedAircraftId,
    selectedPhaseId: parts.selectedPhaseId,
    manualChecks: Object.fromEntries(
      [...parts.manualChecks].map(([key, check]) => [
        key,
        { value: check.value, base: check.base },
      ]),
    ),
    customAircraft: parts.customAircraft.map(copyProfile),
    hiddenDefaults: [...parts.hiddenDefaults],
  };
}

function sameProfile(a: AircraftProfile, b: AircraftProfile): boolean {
  return JSON.stringify(copyProfile(a)) === JSON.stringify(copyProfile(b));
}

export class ChecklistStore {
  #storage: DocumentStorage;
  #liveState: () => AircraftState;
  /** The last document written or read, so that an operation that changes nothing writes nothing. */
  #savedText = "";

  #selectedAircraftId = $state("");
  #selectedPhaseId = $state("");
  #manualChecks = new SvelteMap<string, ManualCheck>();
  #customAircraft = $state<AircraftProfile[]>([]);
  #hiddenDefaults = $state<string[]>([]);

  #aircraft = $derived(listAircraft(this.#customAircraft, this.#hiddenDefaults));
  /** Counts the edits of the user's profiles, any of which may change ids or the item lists. */
  #edits = $state(0);
  // Built again when the list or a profile changes, not with each aircraft state. Built untracked:
  // a derived that tracked every id of a large library would check them all on each read.
  #rulesByKey = $derived.by(() => {
    void this.#edits;
    const aircraft = this.#aircraft;
    return untrack(() => rulesByKey(aircraft));
  });
  #stateWatch = $derived(stateWatchOf(this.#rulesByKey));
  #changedBuiltIns = $derived(changedBuiltIns(this.#customAircraft, this.#hiddenDefaults));
  #selectedAircraft = $derived(
    this.#aircraft.find((profile) => profile.id === this.#selectedAircraftId) ??
      this.#aircraft[0] ??
      emptyAircraft,
  );
  #selectedPhase = $derived(
    this.#selectedAircraft.phases.find((phase) => phase.id === this.#selectedPhaseId) ??
      this.#selectedAircraft.phases[0],
  );

  constructor({ storage, liveState = () => ({}) }: ChecklistStoreOptions) {
    this.#storage = storage;
    this.#liveState = liveState;
    this.#take(readStored(storage.loadStored<unknown>(checklistKey, {})));
    storage.onChanged(checklistKey, () => this.#readAgain());
  }

  /** Another screen changed the document: it replaces what this one shows, in place. */
  #readAgain(): void {
    const stored = readStored(this.#storage.loadStored<unknown>(checklistKey, {}));
    // The core's text of the document this screen wrote differs only in its spelling.
    const unchanged = JSON.stringify(documentOf(stored)) === this.#savedText;
    if (!unchanged || stored.unusable.length > 0) this.#take(stored);
  }

  /** Shows a document read from the storage, keeping aside what it cannot use. */
  #take(stored: ReturnType<typeof readStored>): void {
    this.#selectedAircraftId = stored.selectedAircraftId;
    this.#selectedPhaseId = stored.selectedPhaseId;
    this.#manualChecks.clear();
    for (const [key, check] of stored.manualChecks) {
      this.#manualChecks.set(key, { value: check.value, base: check.base });
    }
    this.#customAircraft = stored.customAircraft;
    this.#hiddenDefaults = stored.hiddenDefaults;
    this.#savedText = JSON.stringify(this.#document());
    // The storage writes nothing of the document before these copies are made. The document
    // is then saved without them, so that the next start does not copy them again.
    for (const { value, part } of stored.unusable)
      this.#storage.setAside(checklistKey, value, part);
    if (stored.unusable.length > 0) {
      this.#savedText = "";
      this.#save();
    }
  }

  get selectedAircraftId(): string {
    return this.#selectedAircraftId;
  }
  get selectedPhaseId(): string {
    return this.#selectedPhaseId;
  }
  get manualChecks(): ReadonlyMap<string, ManualCheck> {
    return this.#manualChecks;
  }
  get customAircraft(): readonly AircraftProfile[] {
    return this.#customAircraft;
  }
  get hiddenDefaults(): readonly string[] {
    return this.#hiddenDefaults;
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
    if (this.#select(id)) this.#save();
  }

  selectPhase(id: string): void {
    this.#selectedPhaseId = id;
    this.#save();
  }

  gotoPhaseOffset(step: number): void {
    const phases = this.#selectedAircraft.phases;
    const index = phases.findIndex((phase) => phase.id === this.#selectedPhaseId) + step;
    if (Number.isInteger(index) && index >= 0 && index < phases.length) {
      this.selectPhase(phases[index].id);
    }
  }

  // The aircraft list

  /** Adds the profile, or replaces the pilot's one with its id; the answer undoes it. */
  importAircraft(profile: AircraftProfile): ChecklistUndo {
    const undo = this.#keep([profile.id]);
    const copy = copyProfile(profile);
    const at = this.#customAircraft.findIndex((candidate) => candidate.id === copy.id);
    if (at >= 0) this.#customAircraft[at] = copy;
    else this.#customAircraft.push(copy);
    this.#select(copy.id);
    this.#save();
    return undo;
  }

  /**
   * Brings a backup's profiles back as they were listed when it was written: a built-in the
   * pilot deleted is listed again, one the backup holds unchanged is the built-in itself again,
   * and the other profiles come first among the pilot's own, in the backup's order. Profiles the
   * backup does not hold stay as they are. The selection stays when it is still listed. The
   * answer undoes it.
   */
  importBackup(profiles: readonly AircraftProfile[]): ChecklistUndo {
    const ids = [...new Set(profiles.map((profile) => profile.id))];
    const undo = this.#keep(ids);
    const restored = new Map<string, AircraftProfile>();
    for (const profile of profiles) {
      const builtIn = defaultAircraft.find((candidate) => candidate.id === profile.id);
      restored.delete(profile.id);
      if (!builtIn || !sameProfile(builtIn, profile))
        restored.set(profile.id, copyProfile(profile));
    }
    this.#hiddenDefaults = this.#hiddenDefaults.filter((id) => !ids.includes(id));
    this.#customAircraft = [
      ...restored.values(),
      ...this.#customAircraft.filter((profile) => !ids.includes(profile.id)),
    ];
    if (!this.#aircraft.some((profile) => profile.id === this.#selectedAircraftId))
      this.#select(this.#aircraft[0]?.id ?? "");
    this.#save();
    return undo;
  }

  /**
   * Whether importing this profile would replace one the pilot has changed: their own profile
   * with its id differs from it, and is not simply the built-in of that id.
   */
  replacesEdited(profile: AircraftProfile): boolean {
    const own = this.#customAircraft.find((candidate) => candidate.id === profile.id);
    if (!own || sameProfile(own, profile)) return false;
    const builtIn = defaultAircraft.find((candidate) => candidate.id === profile.id);
    return !builtIn || !sameProfile(own, builtIn);
  }

  createAircraft(): void {
    const id = newId("aircraft");
    this.#customAircraft.push({
      schemaVersion: 1,
      id,
      name: "Nouvel avion",
      phases: [{ id: newId("phase"), name: "Nouvelle phase", items: [] }],
    });
    this.#select(id);
    this.#save();
  }

  /** Deletes the listed aircraft `id`; the answer undoes it, none when refused. */
  deleteAircraft(id: string): ChecklistUndo | undefined {
    if (this.#aircraft.length <= 1) return undefined;
    const undo = this.#keep([id], `${id}:`);
    this.#customAircraft = this.#customAircraft.filter((profile) => profile.id !== id);
    const isBuiltIn = defaultAircraft.some((profile) => profile.id === id);
    if (isBuiltIn && !this.#hiddenDefaults.includes(id)) this.#hiddenDefaults.push(id);
    this.#removeChecks(`${id}:`);
    if (this.#selectedAircraftId === id) this.#select(this.#aircraft[0].id);
    this.#save();
    return undo;
  }

  // Editing, always on the user's own copy

  /** The selected aircraft's profile in `customAircraft`, copied there first if it is a built-in. */
  ensureEditable(): AircraftProfile | undefined {
    const profile = this.#editable();
    this.#save();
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
      this.#selectedPhaseId = phase.id;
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
      const index = profile.phases.findIndex((phase) => phase.id === this.#selectedPhaseId);
      if (index < 0) return;
      profile.phases.splice(index, 1);
      this.#selectedPhaseId = profile.phases[Math.max(0, index - 1)].id;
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

  // Manual overrides

  setManual(itemId: string, value: boolean, base: boolean): void {
    const key = checkKey(this.#selectedAircraftId, this.#selectedPhaseId, itemId);
    this.#manualChecks.set(key, { value, base });
    this.#save();
  }

  /** Ticks every item of the selected phase by hand, each with its auto result as base. */
  checkAllPhase(): void {
    const phase = this.#phaseOf(this.#selectedAircraft);
    if (!phase) return;
    const state = this.#liveState();
    for (const item of phase.items) {
      const key = checkKey(this.#selectedAircraftId, phase.id, item.id);
      this.#manualChecks.set(key, { value: true, base: autoResult(item, state) });
    }
    this.#save();
  }

  /** The answer undoes the reset; none when the phase held no override. */
  resetPhase(): ChecklistUndo | undefined {
    return this.#resetChecks(`${this.#selectedAircraftId}:${this.#selectedPhaseId}:`);
  }

  /** The answer undoes the reset; none when the aircraft held no override. */
  resetAircraft(): ChecklistUndo | undefined {
    return this.#resetChecks(`${this.#selectedAircraftId}:`);
  }

  /**
   * Each variable a listed item's rule reads, with the numbers it is compared with: a change
   * that moves none across one of them moves no tick (see `ticksAgree`).
   */
  get stateWatch(): Record<string, number[]> {
    return this.#stateWatch;
  }

  ticksAgree(before: AircraftState, after: AircraftState): boolean {
    for (const rules of this.#rulesByKey.values()) {
      for (const rule of rules) {
        if (autoResult(rule, before) !== autoResult(rule, after)) return false;
      }
    }
    return true;
  }

  /** Drops every override, of every listed aircraft, whose item's auto result left its base. */
  reconcileOverrides(state: AircraftState): void {
    // Runs on every state the simulator sends: overrides are few and items may be tens of
    // thousands, so each override looks its items up instead of every item looking for one.
    const index = this.#rulesByKey;
    const stale: string[] = [];
    for (const [key, override] of this.#manualChecks) {
      if (index.get(key)?.some((rule) => autoResult(rule, state) !== override.base)) {
        stale.push(key);
      }
    }
    for (const key of stale) this.#manualChecks.delete(key);
    if (stale.length > 0) this.#save();
  }

  // Built-ins as shipped, and undo

  /**
   * The built-ins the pilot deleted or edited, in library order. One deleted while a profile of
   * the pilot's own holds its id is left out: bringing it back would replace that profile.
   */
  get changedBuiltIns(): readonly BuiltInChange[] {
    return this.#changedBuiltIns;
  }

  /**
   * Lists each of these built-ins as shipped again, at its place: a deleted one is shown again,
   * an edited one loses its edited copy. The pilot's other profiles stay as they are. The answer
   * undoes it; none when none of them was changed.
   */
  restoreBuiltIns(ids: readonly string[]): ChecklistUndo | undefined {
    const restored = this.#changedBuiltIns
      .map(({ profile }) => profile.id)
      .filter((id) => ids.includes(id));
    if (restored.length === 0) return undefined;
    const undo = this.#keep(restored);
    this.#customAircraft = this.#customAircraft.filter((profile) => !restored.includes(profile.id));
    this.#hiddenDefaults = this.#hiddenDefaults.filter((id) => !restored.includes(id));
    this.#edits++;
    this.#save();
    return undo;
  }

  /**
   * Puts back what a change took: the touched profiles in their places, their overrides and the
   * selection. What was changed elsewhere since stays.
   */
  undo(undo: ChecklistUndo): void {
    const touched = new Set(undo.profiles.map((kept) => kept.id));
    const own = this.#customAircraft.filter((profile) => !touched.has(profile.id));
    const hidden = this.#hiddenDefaults.filter((id) => !touched.has(id));
    const places = undo.profiles.flatMap((kept) => kept.own).sort((a, b) => a.at - b.at);
    for (const { profile, at } of places) own.splice(at, 0, copyProfile(profile));
    const hiddenPlaces = undo.profiles
      .filter((kept) => kept.hiddenAt !== undefined)
      .sort((a, b) => a.hiddenAt! - b.hiddenAt!);
    for (const { id, hiddenAt } of hiddenPlaces) hidden.splice(hiddenAt!, 0, id);
    this.#customAircraft = own;
    this.#hiddenDefaults = hidden;
    if (undo.checks) {
      this.#removeChecks(undo.checks.prefix);
      for (const [key, check] of undo.checks.entries) this.#manualChecks.set(key, { ...check });
    }
    if (this.#aircraft.some((profile) => profile.id === undo.selectedAircraftId)) {
      this.#selectedAircraftId = undo.selectedAircraftId;
      this.#selectedPhaseId = undo.selectedPhaseId;
    }
    this.#edits++;
    this.#save();
  }

  // Internals

  #document() {
    return documentOf({
      selectedAircraftId: this.#selectedAircraftId,
      selectedPhaseId: this.#selectedPhaseId,
      manualChecks: this.#manualChecks,
      customAircraft: this.#customAircraft,
      hiddenDefaults: this.#hiddenDefaults,
    });
  }

  /** Writes the document when it differs from the last one written or read. */
  #save(): void {
    const document = this.#document();
    const text = JSON.stringify(document);
    if (text === this.#savedText) return;
    this.#savedText = text;
    this.#storage.saveStored(checklistKey, document);
  }

  /** Selects a listed aircraft and its first phase; false when the id is not listed. */
  #select(id: string): boolean {
    const profile = this.#aircraft.find((candidate) => candidate.id === id);
    if (!profile) return false;
    this.#selectedAircraftId = profile.id;
    this.#selectedPhaseId = profile.phases[0].id;
    return true;
  }

  #removeChecks(prefix: string): void {
    for (const key of [...this.#manualChecks.keys()]) {
      if (key.startsWith(prefix)) this.#manualChecks.delete(key);
    }
  }

  #phaseOf(profile: AircraftProfile): ChecklistPhase | undefined {
    return profile.phases.find((phase) => phase.id === this.#selectedPhaseId);
  }

  #editable(): AircraftProfile | undefined {
    if (!this.hasAircraft) return undefined;
    const id = this.#selectedAircraft.id;
    const own = this.#customAircraft.find((profile) => profile.id === id);
    if (own) return own;
    this.#customAircraft.push(copyProfile(this.#selectedAircraft));
    return this.#customAircraft[this.#customAircraft.length - 1];
  }

  /** Copy-on-write first, whatever the edit then decides, and one save at the end. */
  #edit(change: (profile: AircraftProfile) => void): void {
    const profile = this.#editable();
    if (profile) {
      change(profile);
      this.#edits++;
    }
    this.#save();
  }

  #editPhase(change: (phase: ChecklistPhase) => void): void {
    this.#edit((profile) => {
      const phase = this.#phaseOf(profile);
      if (phase) change(phase);
    });
  }

  #editItem(itemId: string, change: (item: ChecklistItem) => void): void {
    this.#editPhase((phase) => {
      const item = phase.items.find((candidate) => candidate.id === itemId);
      if (item) change(item);
    });
  }

  #resetChecks(prefix: string): ChecklistUndo | undefined {
    const undo = this.#keep([], prefix);
    if (!undo.checks) return undefined;
    this.#removeChecks(prefix);
    this.#save();
    return undo;
  }

  /** Copies of what a change of these profiles and of the overrides under `prefix` may take. */
  #keep(ids: readonly string[], prefix?: string): ChecklistUndo {
    const entries = [...this.#manualChecks]
      .filter(([key]) => prefix !== undefined && key.startsWith(prefix))
      .map(([key, check]): [string, ManualCheck] => [key, { ...check }]);
    return {
      profiles: ids.map((id) => {
        const hiddenAt = this.#hiddenDefaults.indexOf(id);
        return {
          id,
          own: this.#customAircraft.flatMap((profile, at) =>
            profile.id === id ? [{ profile: copyProfile(profile), at }] : [],
          ),
          hiddenAt: hiddenAt >= 0 ? hiddenAt : undefined,
        };
      }),
      checks: prefix !== undefined && entries.length > 0 ? { prefix, entries } : undefined,
      selectedAircraftId: this.#selectedAircraftId,
      selectedPhaseId: this.#selectedPhaseId,
    };
  }
}
