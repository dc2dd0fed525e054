// Keeps the core told what the checklist's rules read: at start, and after each change of the
// profiles that changes it.

import { untrack } from "svelte";
import type { CoreLink } from "./startup";

/** Starts following; returns the function that stops it. */
export function followStateWatch(
  checklist: { readonly stateWatch: Record<string, number[]> },
  link: Pick<CoreLink, "sendStateWatch">,
): () => void {
  return $effect.root(() => {
    let sent = "";
    $effect(() => {
      const watch = checklist.stateWatch;
      const text = JSON.stringify(watch);
      if (text === sent) return;
      sent = text;
      untrack(() => link.sendStateWatch(watch));
    });
  });
}
