// The single owner of checklist data as views and other stores see it: the user's profiles, the
// hidden built-ins, the selection and the manual overrides, saved under "fdc:checklist" after
// every change. Each member hands the call to the piece that does that job.

import type { WatchedVariable } from "../bridge/sim-link";
import type { DocumentStorage } from "../bridge/storage";
import type { ManualCheck } from "./autocheck";
import { BuiltInRestore, type BuiltInChange } from "./built-ins.svelte";
import { ChecklistDocument } from "./checklist-document.svelte";
import { ChecklistImports } from "./checklist-imports";
import { ChecklistOverrides } from "./checklist-overrides";
import { applyUndo, type ChecklistUndo } from "./checklist-undo";
import {
  ProfileEditing,
  type IdentityFields,
  type ItemFields,
  type VariableRefusal,
} from "./profile-editing";
import type {
  AircraftProfile,
  AircraftState,
  AutoCheck,
  ChecklistPhase,
  ProfileVariable,
} from "./profile";
import { RuleIndex } from "./rule-index.svelte";

export { listAircraft } from "./checklist-document.svelte";
export { checklistKey } from "./stored-checklist";
export type { BuiltInChange, ChecklistUndo, IdentityFields, ItemFields, VariableRefusal };

export interface ChecklistStoreOptions {
  storage: DocumentStorage;
  /** The live aircraft state, read when a whole phase is ticked. */
  liveState?: () => AircraftState;
}

export class ChecklistStore {
  #document: ChecklistDocument;
  #overrides: ChecklistOverrides;
  #rules: RuleIndex;
  #editing: ProfileEditing;
  #builtIns: BuiltInRestore;
  #imports: ChecklistImports;

  constructor({ storage, liveState = () => ({}) }: ChecklistStoreOptions) {
    this.#document = new ChecklistDocument(storage);
    this.#overrides = new ChecklistOverrides(this.#document, liveState);
    this.#rules = new RuleIndex(this.#document);
    this.#editing = new ProfileEditing(this.#document);
    this.#builtIns = new BuiltInRestore(this.#document);
    this.#imports = new ChecklistImports(this.#document);
  }

  // The document and the aircraft list (checklist-document.svelte.ts)

  get selectedAircraftId(): string {
    return this.#document.selectedAircraftId;
  }
  get selectedPhaseId(): string {
    return this.#document.selectedPhaseId;
  }
  get manualChecks(): ReadonlyMap<string, ManualCheck> {
    return this.#document.manualChecks;
  }
  get customAircraft(): readonly AircraftProfile[] {
    return this.#document.customAircraft;
  }
  get hiddenDefaults(): readonly string[] {
    return this.#document.hiddenDefaults;
  }
  /** The aircraft list every view shows. */
  get aircraft(): readonly AircraftProfile[] {
    return this.#document.aircraft;
  }
  get selectedAircraft(): AircraftProfile {
    return this.#document.selectedAircraft;
  }
  get selectedPhase(): ChecklistPhase {
    return this.#document.selectedPhase;
  }
  get hasAircraft(): boolean {
    return this.#document.hasAircraft;
  }

  selectAircraft(id: string): void {
    this.#document.selectAircraft(id);
  }
  selectPhase(id: string): void {
    this.#document.selectPhase(id);
  }
  gotoPhaseOffset(step: number): void {
    this.#document.gotoPhaseOffset(step);
  }

  // Imports (checklist-imports.ts)

  /** Adds the profile, or replaces the pilot's one with its id; the answer undoes it. */
  importAircraft(profile: AircraftProfile): ChecklistUndo {
    return this.#imports.importAircraft(profile);
  }
  /** Brings a backup's profiles back as they were listed; the answer undoes it. */
  importBackup(profiles: readonly AircraftProfile[]): ChecklistUndo {
    return this.#imports.importBackup(profiles);
  }
  /** Whether importing this profile would replace one the pilot has changed. */
  replacesEdited(profile: AircraftProfile): boolean {
    return this.#imports.replacesEdited(profile);
  }

  // Making, deleting and editing aircraft, always on the user's own copy (profile-editing.ts)

  createAircraft(fields?: Pick<IdentityFields, "name" | "icao">): void {
    this.#editing.createAircraft(fields);
  }
  /** Deletes the listed aircraft `id`; the answer undoes it, none when refused. */
  deleteAircraft(id: string): ChecklistUndo | undefined {
    return this.#editing.deleteAircraft(id);
  }
  /** The selected aircraft's profile in `customAircraft`, copied there first if it is a built-in. */
  ensureEditable(): AircraftProfile | undefined {
    return this.#editing.ensureEditable();
  }
  updateIdentity(fields: IdentityFields): void {
    this.#editing.updateIdentity(fields);
  }
  updateMatch(entries: readonly string[]): void {
    this.#editing.updateMatch(entries);
  }
  addPhase(): void {
    this.#editing.addPhase();
  }
  renamePhase(name: string): void {
    this.#editing.renamePhase(name);
  }
  deletePhase(): void {
    this.#editing.deletePhase();
  }
  reorderPhases(from: number, to: number): void {
    this.#editing.reorderPhases(from, to);
  }
  reorderItems(from: number, to: number): void {
    this.#editing.reorderItems(from, to);
  }
  addItem(): void {
    this.#editing.addItem();
  }
  updateItem(itemId: string, fields: ItemFields): void {
    this.#editing.updateItem(itemId, fields);
  }
  deleteItem(itemId: string): void {
    this.#editing.deleteItem(itemId);
  }
  setItemAutoCheck(itemId: string, rule?: AutoCheck): void {
    this.#editing.setItemAutoCheck(itemId, rule);
  }
  /** The answer says why the variable was refused, none when it was added. */
  addVariable(variable: ProfileVariable): VariableRefusal | undefined {
    return this.#editing.addVariable(variable);
  }
  /** A new key is carried into the rules; the answer says why the change was refused. */
  updateVariable(key: string, variable: ProfileVariable): VariableRefusal | undefined {
    return this.#editing.updateVariable(key, variable);
  }
  removeVariable(key: string): void {
    this.#editing.removeVariable(key);
  }

  // Manual overrides (checklist-overrides.ts)

  setManual(itemId: string, value: boolean, base: boolean): void {
    this.#overrides.setManual(itemId, value, base);
  }
  /** Ticks every item of the selected phase by hand, each with its auto result as base. */
  checkAllPhase(): void {
    this.#overrides.checkAllPhase();
  }
  /** The answer undoes the reset; none when the phase held no override. */
  resetPhase(): ChecklistUndo | undefined {
    return this.#overrides.resetPhase();
  }
  /** The answer undoes the reset; none when the aircraft held no override. */
  resetAircraft(): ChecklistUndo | undefined {
    return this.#overrides.resetAircraft();
  }

  // The rules and the live state (rule-index.svelte.ts)

  /** Each variable a listed item's rule reads, with the numbers it is compared with. */
  get stateWatch(): Record<string, number[]> {
    return this.#rules.stateWatch;
  }
  /** The selected aircraft's own variables that its rules read, for the core to send. */
  get variableWatch(): WatchedVariable[] {
    return this.#rules.variableWatch;
  }
  /** The items of a phase of the selected aircraft that can be ticked; undefined for another. */
  tickable(phase: ChecklistPhase): number | undefined {
    return this.#rules.tickable(phase);
  }
  /** The ticked items of a phase of the selected aircraft; undefined for another phase. */
  ticked(phase: ChecklistPhase, state: AircraftState): number | undefined {
    return this.#rules.ticked(phase, state);
  }
  /** Whether every rule of every listed item gives the same result in both states. */
  ticksAgree(before: AircraftState, after: AircraftState): boolean {
    return this.#rules.ticksAgree(before, after);
  }
  /** Drops every override, of every listed aircraft, whose item's auto result left its base. */
  reconcileOverrides(state: AircraftState): void {
    this.#rules.reconcileOverrides(state);
  }

  // Built-ins as shipped (built-ins.svelte.ts), and undo (checklist-undo.ts)

  /** The built-ins the pilot deleted or edited, in library order. */
  get changedBuiltIns(): readonly BuiltInChange[] {
    return this.#builtIns.changed;
  }
  /** Lists each of these built-ins as shipped again; the answer undoes it, none when unchanged. */
  restoreBuiltIns(ids: readonly string[]): ChecklistUndo | undefined {
    return this.#builtIns.restore(ids);
  }
  /** Puts back what a change took; what was changed elsewhere since stays. */
  undo(undo: ChecklistUndo): void {
    applyUndo(this.#document, undo);
  }
}
