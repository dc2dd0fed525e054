// When the shown phase becomes complete where the pilot stands, as opposed to arriving at a
// phase that was complete already: only the first moves on to the next phase by itself.

export interface CompletionSnapshot {
  /** Identifies the selected aircraft and phase. */
  selection: string;
  checked: number;
  total: number;
}

export const isComplete = ({ checked, total }: Pick<CompletionSnapshot, "checked" | "total">) =>
  total > 0 && checked === total;

export class CompletionWatch {
  #selection: string | undefined;
  #complete = false;

  /** True when this snapshot completes the phase the previous one showed incomplete. */
  observe(snapshot: CompletionSnapshot): boolean {
    const complete = isComplete(snapshot);
    const completed = snapshot.selection === this.#selection && complete && !this.#complete;
    this.#selection = snapshot.selection;
    this.#complete = complete;
    return completed;
  }
}
