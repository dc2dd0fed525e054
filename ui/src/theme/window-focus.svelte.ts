import { on } from "svelte/events";
import { createSubscriber } from "svelte/reactivity";

/**
 * Whether the page's window has the keyboard focus. While the pilot flies, the simulator has it:
 * what only decorates the window (the cursor's pulse) can rest, and the engine draws no frame.
 */
class WindowFocus {
  #subscribe = createSubscriber((update) => {
    const stops = [on(window, "focus", update), on(window, "blur", update)];
    return () => stops.forEach((stop) => stop());
  });

  get focused(): boolean {
    this.#subscribe();
    return document.hasFocus();
  }
}

export const windowFocus = new WindowFocus();
