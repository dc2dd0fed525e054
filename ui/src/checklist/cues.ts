// Which cues a recomputation of the rows calls for: one per newly auto-ticked item, and the
// chime when the phase has just become complete. Ticks by hand sound from the toggle itself, and
// the ticks a returning connection brings back sound nothing: the pilot heard them before.

export type Cue = "check" | "chime";

export interface RowsSnapshot {
  /** Identifies the selected aircraft and phase; a change re-bases the known auto set. */
  selection: string;
  /** The ids of the auto-ticked rows, in row order. */
  autoIds: readonly string[];
  /** Counts the simulator's data coming back after a lost connection; a change re-bases. */
  dataReturns: number;
  /** Ticked rows among all rows of the phase, filtered or not. */
  checked: number;
  total: number;
}

export class CueTracker {
  #known = new Set<string>();
  #selection: string | undefined;
  #dataReturns: number | undefined;
  #checked: number | undefined;

  /** The cues for this snapshot, in playing order; remembers it for the next one. */
  observe(snapshot: RowsSnapshot): Cue[] {
    const returned = this.#dataReturns !== undefined && snapshot.dataReturns !== this.#dataReturns;
    this.#dataReturns = snapshot.dataReturns;
    return [...this.#autoTickCues(snapshot, returned), ...this.#chime(snapshot, returned)];
  }

  // Arriving on a phase never sounds the items already auto-ticked there; the first snapshot
  // after the view is built does, since the live state starts empty.
  #autoTickCues({ selection, autoIds }: RowsSnapshot, returned: boolean): Cue[] {
    const moved = this.#selection !== undefined && selection !== this.#selection;
    this.#selection = selection;
    const fresh = moved || returned ? [] : autoIds.filter((id) => !this.#known.has(id));
    this.#known = new Set(autoIds);
    return fresh.map((): Cue => "check");
  }

  // Consecutive counts are compared whatever changed them, a switch of phase included, but for
  // the connection coming back, which completes nothing the pilot did.
  #chime({ checked, total }: RowsSnapshot, returned: boolean): Cue[] {
    const before = this.#checked;
    this.#checked = checked;
    const completed = !returned && before !== undefined && before < checked && checked === total;
    return completed ? ["chime"] : [];
  }
}
