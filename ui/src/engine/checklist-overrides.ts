// The pilot's manual checks: each item ticked or unticked by hand, kept with the auto result it
// overrode, and the resets that take them away again.

import { autoResult, checkKey } from "./autocheck";
import type { ChecklistDocument } from "./checklist-document.svelte";
import { keepForUndo, type ChecklistUndo } from "./checklist-undo";
import { isNote, type AircraftState } from "./profile";

export class ChecklistOverrides {
  #document: ChecklistDocument;
  #liveState: () => AircraftState;

  constructor(document: ChecklistDocument, liveState: () => AircraftState) {
    this.#document = document;
    this.#liveState = liveState;
  }

  setManual(itemId: string, value: boolean, base: boolean): void {
    const document = this.#document;
    const key = checkKey(document.selectedAircraftId, document.selectedPhaseId, itemId);
    document.manualChecks.set(key, { value, base });
    document.save();
  }

  /** Ticks every item of the selected phase by hand, each with its auto result as base; no note. */
  checkAllPhase(): void {
    const document = this.#document;
    const phase = document.phaseOf(document.selectedAircraft);
    if (!phase) return;
    const state = this.#liveState();
    for (const item of phase.items) {
      if (isNote(item)) continue;
      const key = checkKey(document.selectedAircraftId, phase.id, item.id);
      document.manualChecks.set(key, { value: true, base: autoResult(item, state) });
    }
    document.save();
  }

  /** The answer undoes the reset; none when the phase held no override. */
  resetPhase(): ChecklistUndo | undefined {
    return this.#reset(`${this.#document.selectedAircraftId}:${this.#document.selectedPhaseId}:`);
  }

  /** The answer undoes the reset; none when the aircraft held no override. */
  resetAircraft(): ChecklistUndo | undefined {
    return this.#reset(`${this.#document.selectedAircraftId}:`);
  }

  #reset(prefix: string): ChecklistUndo | undefined {
    const undo = keepForUndo(this.#document, [], prefix);
    if (!undo.checks) return undefined;
    this.#document.removeChecks(prefix);
    this.#document.save();
    return undo;
  }
}
