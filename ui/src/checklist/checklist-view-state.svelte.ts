// What the checklist view holds while it is shown: the filter, the copilot cursor and the cue
// tracker, over rows derived from the checklist and the live aircraft state.

import { untrack } from "svelte";
import type { ChecklistProgress, Progress } from "../engine/autocheck";
import type { ChecklistStore } from "../engine/checklist.svelte";
import type { AircraftState } from "../engine/profile";
import type { ControlAction } from "../settings/control-settings";
import { controlCommand, copilotCommand, type CopilotCommand, type KeyPress } from "./copilot-keys";
import { cursorAfterToggle, placeCursor, stepCursor } from "./copilot-cursor";
import { CueTracker, type Cue } from "./cues";
import { CompletionWatch, isComplete } from "./phase-completion";
import {
  autoTickedIds,
  buildRows,
  checkedCount,
  filterRows,
  firstUnchecked,
  isTickable,
  rowNumbers,
  tickableRowCount,
  type Row,
} from "./rows";
import { keepUnchangedRows } from "./stable-rows";

export interface CuePlayer {
  playCheckSound(): void;
  playCompletionChime(): void;
  speak(text: string): void;
}

export interface CueSettings {
  readonly soundEnabled: boolean;
  readonly voiceEnabled: boolean;
  readonly copilotEnabled: boolean;
  readonly autoAdvance: boolean;
}

/** Runs `act` after `ms`; the returned function cancels it. */
export type Schedule = (act: () => void, ms: number) => () => void;

const realSchedule: Schedule = (act, ms) => {
  const timer = setTimeout(act, ms);
  return () => clearTimeout(timer);
};

/** How long a completed phase stays shown, its banner read and its chime heard, before moving on. */
export const autoAdvanceDelay = 1500;

export interface ChecklistViewSources {
  checklist: ChecklistStore;
  sim: { readonly aircraft: AircraftState; readonly dataReturns: number };
  progress: ChecklistProgress;
  settings: CueSettings;
  cues: CuePlayer;
  schedule?: Schedule;
}

export class ChecklistViewState {
  #sources: ChecklistViewSources;
  #tracker = new CueTracker();
  #completion = new CompletionWatch();
  #cancelAdvance: (() => void) | undefined;
  #filter = $state("");
  #cursor = $state(0);

  /** The rows built last, whose unchanged ones the next build keeps. */
  #builtRows: Row[] = [];
  #rows = $derived.by(() => {
    const { checklist, sim } = this.#sources;
    const rows = buildRows({
      aircraftId: checklist.selectedAircraftId,
      phaseId: checklist.selectedPhaseId,
      items: checklist.selectedPhase.items,
      manualChecks: checklist.manualChecks,
      state: sim.aircraft,
    });
    this.#builtRows = keepUnchangedRows(this.#builtRows, rows);
    return this.#builtRows;
  });
  #displayed = $derived(filterRows(this.#rows, this.#filter));
  #numbers = $derived(rowNumbers(this.#displayed));

  constructor(sources: ChecklistViewSources) {
    this.#sources = sources;
  }

  get rows(): readonly Row[] {
    return this.#rows;
  }
  get displayed(): readonly Row[] {
    return this.#displayed;
  }
  /** The first displayed row not ticked, -1 when there is none. */
  get nextIndex(): number {
    return firstUnchecked(this.#displayed);
  }
  /** Each displayed row's number from 0, counting tickable rows only; none for a note. */
  get numbers(): readonly (number | undefined)[] {
    return this.#numbers;
  }
  /** The displayed row the copilot cursor is on, -1 when only notes are shown. */
  get cursor(): number {
    return this.#cursor;
  }
  get filter(): string {
    return this.#filter;
  }
  set filter(text: string) {
    this.#filter = text;
  }
  /** Every item of the shown phase is ticked, filtered out or not. */
  get complete(): boolean {
    return isComplete({ checked: checkedCount(this.#rows), total: tickableRowCount(this.#rows) });
  }
  get phaseProgress(): Progress {
    return this.#sources.progress.phaseProgress(this.#sources.checklist.selectedPhase);
  }
  get aircraftProgress(): Progress {
    return this.#sources.progress.aircraftProgress(this.#sources.checklist.selectedAircraft);
  }

  /** Starts following the rows for cues and cursor placement; returns the stop function. */
  start(): () => void {
    return $effect.root(() => {
      $effect(() => this.#soundRowChanges());
      $effect(() => this.#placeCursorOnSelection());
      $effect(() => this.#advanceOnCompletion());
      return () => this.#cancelAdvance?.();
    });
  }

  /** Ticks or unticks the row by hand; a note stays as it is. */
  toggle(row: Row): void {
    if (!isTickable(row)) return;
    const ticked = !row.checked;
    this.#sources.checklist.setManual(row.item.id, ticked, row.rawAuto);
    if (ticked) this.#playCheckCue();
  }

  /** Handles a window key press; true when the checklist took it. */
  keyDown(press: KeyPress, focused: Element | null): boolean {
    const command = copilotCommand(press, this.#sources.settings.copilotEnabled, focused);
    if (command) this.run(command);
    return command !== undefined;
  }

  /**
   * Handles a desktop-wide key or controller button. `focused` is the page's focused element
   * only while the window has the focus: otherwise the pilot is in the simulator.
   */
  controlAction(action: ControlAction, focused: Element | null): void {
    const command = controlCommand(action, this.#sources.settings.copilotEnabled, focused);
    if (command) this.run(command);
  }

  run(command: CopilotCommand): void {
    const { checklist } = this.#sources;
    switch (command) {
      case "toggle":
        return this.#toggleUnderCursor();
      case "down":
      case "up":
        this.#cursor = stepCursor(this.#displayed, this.#cursor, command === "down" ? 1 : -1);
        return;
      case "nextPhase":
        return checklist.gotoPhaseOffset(1);
      case "previousPhase":
        return checklist.gotoPhaseOffset(-1);
    }
  }

  #toggleUnderCursor(): void {
    const row = this.#displayed[this.#cursor];
    if (!row) return;
    this.toggle(row);
    this.#cursor = cursorAfterToggle(this.#displayed, this.#cursor);
  }

  #soundRowChanges(): void {
    const { checklist } = this.#sources;
    const cues = this.#tracker.observe({
      selection: JSON.stringify([checklist.selectedAircraftId, checklist.selectedPhaseId]),
      autoIds: autoTickedIds(this.#rows),
      dataReturns: this.#sources.sim.dataReturns,
      checked: checkedCount(this.#rows),
      total: tickableRowCount(this.#rows),
    });
    untrack(() => cues.forEach((cue) => this.#play(cue)));
  }

  // Moves to the phase after the one completed, not by an offset from wherever the selection is
  // then: two screens completing the same phase both land on the same next one.
  #advanceOnCompletion(): void {
    const { checklist } = this.#sources;
    const aircraftId = checklist.selectedAircraftId;
    const phaseId = checklist.selectedPhaseId;
    const completed = this.#completion.observe({
      selection: JSON.stringify([aircraftId, phaseId]),
      checked: checkedCount(this.#rows),
      total: tickableRowCount(this.#rows),
    });
    if (!completed) {
      // An untick before the move cancels it; a move made by hand leaves it nothing to do.
      if (!this.complete) this.#stopAdvance();
      return;
    }
    untrack(() => {
      if (!this.#sources.settings.autoAdvance) return;
      const phases = checklist.selectedAircraft.phases;
      const next = phases[phases.findIndex((phase) => phase.id === phaseId) + 1];
      if (!next) return;
      this.#stopAdvance();
      const schedule = this.#sources.schedule ?? realSchedule;
      this.#cancelAdvance = schedule(() => {
        this.#cancelAdvance = undefined;
        const stillThere =
          checklist.selectedAircraftId === aircraftId && checklist.selectedPhaseId === phaseId;
        if (stillThere && this.complete) checklist.selectPhase(next.id);
      }, autoAdvanceDelay);
    });
  }

  #stopAdvance(): void {
    this.#cancelAdvance?.();
    this.#cancelAdvance = undefined;
  }

  #placeCursorOnSelection(): void {
    const { checklist } = this.#sources;
    void [checklist.selectedAircraftId, checklist.selectedPhaseId, this.#filter];
    this.#cursor = untrack(() => placeCursor(this.#displayed));
  }

  #play(cue: Cue): void {
    if (cue === "check") this.#playCheckCue();
    else if (this.#sources.settings.soundEnabled) this.#sources.cues.playCompletionChime();
  }

  #playCheckCue(): void {
    const { settings, cues } = this.#sources;
    if (settings.soundEnabled) cues.playCheckSound();
    if (settings.voiceEnabled) cues.speak("Check");
  }
}
