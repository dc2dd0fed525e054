// The pilot's actions that take something from the checklists: each is done at once, then
// offered back through the undo notice, named as it was when it was done.

import { catalogue, type MessageKey, type MessageValues } from "../catalogue/catalogue.svelte";
import type { ChecklistStore, ChecklistUndo } from "../engine/checklist.svelte";
import type { UndoNotice } from "./undo-notice.svelte";

export class UndoableActions {
  #checklist: ChecklistStore;
  #notice: UndoNotice;

  constructor(store: ChecklistStore, notice: UndoNotice) {
    this.#checklist = store;
    this.#notice = notice;
  }

  uncheckPhase(): void {
    const phase = this.#checklist.selectedPhase.name;
    this.#offer(this.#checklist.resetPhase(), "undo.phaseUnchecked", { phase });
  }

  resetAircraft(): void {
    const aircraft = this.#checklist.selectedAircraft.name;
    this.#offer(this.#checklist.resetAircraft(), "undo.aircraftUnchecked", { aircraft });
  }

  deleteAircraft(id: string): void {
    const aircraft = this.#checklist.aircraft.find((profile) => profile.id === id)?.name ?? id;
    this.#offer(this.#checklist.deleteAircraft(id), "undo.aircraftDeleted", { aircraft });
  }

  restoreBuiltIns(ids: readonly string[]): void {
    const names = this.#checklist.changedBuiltIns
      .filter(({ profile }) => ids.includes(profile.id))
      .map(({ profile }) => profile.name);
    const undo = this.#checklist.restoreBuiltIns(ids);
    if (names.length === 1) this.#offer(undo, "undo.builtInRestored", { aircraft: names[0] });
    else this.#offer(undo, "undo.builtInsRestored", { count: names.length });
  }

  /** Nothing is offered when the action took nothing. */
  #offer(undo: ChecklistUndo | undefined, key: MessageKey, values: MessageValues): void {
    if (!undo) return;
    this.#notice.offer({
      text: () => catalogue.text(key, values),
      undo: () => this.#checklist.undo(undo),
    });
  }
}
