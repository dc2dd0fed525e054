// A finger or pen held still on a row: touch screens have no hover to show a row's title, so a
// long press stands in for it. The click the browser may send when the finger lifts is the end
// of that press, not a tap, and is handed back to be swallowed.

export interface Timer {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

// Looked up on each call, so that a page whose clock is replaced after start-up uses the new one.
const windowTimer: Timer = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export type PointerPosition = Pick<
  PointerEvent,
  "pointerId" | "pointerType" | "clientX" | "clientY"
>;

export interface LongPressOptions {
  delay?: number;
  /** How far the pointer may drift, in CSS pixels, before the press counts as a drag. */
  slop?: number;
  timer?: Timer;
}

interface Pending {
  pointerId: number;
  x: number;
  y: number;
  handle: unknown;
}

export class LongPress {
  #onPress: () => boolean;
  #delay: number;
  #slop: number;
  #timer: Timer;
  #pending: Pending | undefined;
  #swallowClick = false;

  /** `onPress` runs once the pointer has been held long enough; it answers whether it acted. */
  constructor(
    onPress: () => boolean,
    { delay = 500, slop = 10, timer = windowTimer }: LongPressOptions = {},
  ) {
    this.#onPress = onPress;
    this.#delay = delay;
    this.#slop = slop;
    this.#timer = timer;
  }

  /** A press is being held, or one that acted has not yet had its click. */
  get active(): boolean {
    return this.#pending !== undefined || this.#swallowClick;
  }

  down(event: PointerPosition): void {
    this.cancel();
    // A new gesture: a long press whose lift sent no click leaves nothing to swallow.
    this.#swallowClick = false;
    if (event.pointerType !== "touch" && event.pointerType !== "pen") return;
    const handle = this.#timer.set(() => {
      this.#pending = undefined;
      this.#swallowClick = this.#onPress();
    }, this.#delay);
    this.#pending = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, handle };
  }

  move(event: PointerPosition): void {
    const pending = this.#pending;
    if (!pending || event.pointerId !== pending.pointerId) return;
    if (Math.hypot(event.clientX - pending.x, event.clientY - pending.y) > this.#slop)
      this.cancel();
  }

  /** The pointer lifted, or the browser took the gesture over (a scroll) before the delay. */
  cancel(): void {
    if (!this.#pending) return;
    this.#timer.clear(this.#pending.handle);
    this.#pending = undefined;
  }

  /** Whether this click ends a long press that acted, and so must not act itself. */
  takeClick(): boolean {
    const swallow = this.#swallowClick;
    this.#swallowClick = false;
    return swallow;
  }
}
