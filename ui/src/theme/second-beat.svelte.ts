import { createSubscriber } from "svelte/reactivity";

/**
 * The one timer behind everything that changes each second: the UTC clock on the whole second,
 * the copilot cursor's pulse on the half. Under software rendering the engine repaints the box
 * around everything that changed in a frame, so a clock at the bottom and a cursor in the middle
 * changing together repaint half the window; apart, each repaints only itself. The timer runs
 * only while something reads the beat.
 */
class SecondBeat {
  #halves = 0;
  #count = $state(0);
  #pulse = $state(0);
  #at = $state.raw<Date | undefined>(undefined);
  #subscribe = createSubscriber(() => {
    const timer = setInterval(() => this.#half(), 500);
    return () => clearInterval(timer);
  });

  #half(): void {
    if (++this.#halves % 2 === 1) {
      this.#pulse++;
      return;
    }
    this.#count++;
    this.#at = new Date();
  }

  /** Whole seconds since the first reader. */
  get count(): number {
    this.#subscribe();
    return this.#count;
  }

  /** When the last whole second came; none before the first. */
  get at(): Date | undefined {
    this.#subscribe();
    return this.#at;
  }

  /** Half seconds past a whole one since the first reader: the pulse's beat. */
  get pulse(): number {
    this.#subscribe();
    return this.#pulse;
  }
}

export const secondBeat = new SecondBeat();
