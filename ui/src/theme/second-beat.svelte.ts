import { createSubscriber } from "svelte/reactivity";

/**
 * The one timer behind everything that changes each second (the UTC clock, the copilot cursor's
 * pulse), so that their changes share a frame: under software rendering a frame costs the engine
 * far more than the change it shows. The timer runs only while something reads the beat.
 */
class SecondBeat {
  #count = 0;
  #at: Date | undefined;
  #subscribe = createSubscriber((update) => {
    const timer = setInterval(() => {
      this.#count++;
      this.#at = new Date();
      update();
    }, 1000);
    return () => clearInterval(timer);
  });

  /** Beats since the first reader. */
  get count(): number {
    this.#subscribe();
    return this.#count;
  }

  /** When the last beat came; none before the first. */
  get at(): Date | undefined {
    this.#subscribe();
    return this.#at;
  }
}

export const secondBeat = new SecondBeat();
