// The views' readers as the page holds them: one effect for each figure a view shows, run again
// when what it read changes. Flushing after a state is the work the page does for it.

import { flushSync } from "svelte";

/** Starts one effect per reader; returns the stopper. */
export function startReaders(readers: readonly (() => unknown)[]): () => void {
  const stop = $effect.root(() => {
    for (const read of readers) {
      $effect(() => {
        read();
      });
    }
  });
  flushSync();
  return stop;
}

export { flushSync };
