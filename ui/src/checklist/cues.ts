// Which cues a recomputation of the rows calls for: one per newly auto-ticked item, and the
// chime when the phase has just become complete. Ticks by hand sound from the toggle itself.

export type Cue = "check" | "chime";

export interface RowsSnapshot {
  /** Identifies the selected aircraft and phase; a change re-bases the known auto set. */
  selection: string;
  /** The ids of the auto-ticked rows, in row order. */
  autoIds: readonly string[];
  /** Ticked rows among all rows of the phase, filtered or not. */
  checked: number;
  total: number;
}

export class CueTracker {
  #known = new Set<string>();
  #rebase = false;
  #selection: string | undefined;
  #checked: number | undefined;

  /** The cues for this snapshot, in playing order; remembers it for the next one. */
  observe(snapshot: RowsSnapshot): Cue[] {
    return [...this.#autoTickCues(snapshot), ...this.#chime(snapshot)];
  }

  // Arriving on a phase never sounds the items already auto-ticked there; the first snapshot
  // after the view is built does, since the live state starts empty.
  #autoTickCues({ selection, autoIds }: RowsSnapshot): Cue[] {
    if (this.#selection !== undefined && selection !== this.#selection) this.#rebase = true;
    this.#selection = selection;
    const fresh = this.#rebase ? [] : autoIds.filter((id) => !this.#known.has(id));
    this.#rebase = false;
    this.#known = new Set(autoIds);
    return fresh.map((): Cue => "check");
  }

  // Consecutive counts are compared whatever changed them, a switch of phase included.
  #chime({ checked, total }: RowsSnapshot): Cue[] {
    const before = this.#checked;
    this.#checked = checked;
    const completed = before !== undefined && before < checked && checked === total;
    return completed ? ["chime"] : [];
  }
}
