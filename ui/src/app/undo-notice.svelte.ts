// A short notice after an action that takes something away, with a way back. One notice at a
// time: a newer undoable action replaces it, and its way back with it.
//
//   notice.offer({ text: () => catalogue.text("undo.…"), undo: () => … });
//
// The action is done before the offer; `undo` puts back exactly what it took.

/** Starts `callback` after `ms` milliseconds; the answer cancels it. */
export type StartTimer = (callback: () => void, ms: number) => () => void;

export const browserTimer: StartTimer = (callback, ms) => {
  const handle = setTimeout(callback, ms);
  return () => clearTimeout(handle);
};

export const undoDelay = 10_000;

export interface UndoOffer {
  /** What was done, read in the language of the moment each time the notice is drawn. */
  text: () => string;
  /** Puts back what the action took. */
  undo: () => void;
}

export interface UndoNoticeOptions {
  timer?: StartTimer;
  delay?: number;
}

export class UndoNotice {
  #timer: StartTimer;
  #delay: number;
  #offer = $state.raw<UndoOffer | undefined>(undefined);
  /** Counts offers, so that a view draws a new notice even when its text repeats. */
  #serial = $state(0);
  #cancel: (() => void) | undefined;

  constructor({ timer = browserTimer, delay = undoDelay }: UndoNoticeOptions = {}) {
    this.#timer = timer;
    this.#delay = delay;
  }

  /** The notice's text while one is shown. */
  get text(): string | undefined {
    return this.#offer?.text();
  }

  get shown(): boolean {
    return this.#offer !== undefined;
  }

  get serial(): number {
    return this.#serial;
  }

  /** Shows the notice for `delay` ms; the one shown before can no longer be undone. */
  offer(offer: UndoOffer): void {
    this.#offer = offer;
    this.#serial++;
    this.#startTimer();
  }

  /** Puts back what the shown notice's action took, once, and closes it. */
  undo(): void {
    const offer = this.#offer;
    this.dismiss();
    offer?.undo();
  }

  dismiss(): void {
    this.#stopTimer();
    this.#offer = undefined;
  }

  /** Keeps the notice while the pilot is on it (pointer or focus), so it does not go mid-reach. */
  hold(): void {
    this.#stopTimer();
  }

  /** The pilot left the notice: it stays its full delay again. */
  release(): void {
    if (this.#offer) this.#startTimer();
  }

  #startTimer(): void {
    this.#stopTimer();
    this.#cancel = this.#timer(() => this.dismiss(), this.#delay);
  }

  #stopTimer(): void {
    this.#cancel?.();
    this.#cancel = undefined;
  }
}
