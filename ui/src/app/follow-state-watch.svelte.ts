// Keeps the core told what the checklist's rules read: the thresholds of every listed rule, and
// the selected aircraft's own variables. Each at start, and after each change of the profiles or
// the selection that changes it.

import { untrack } from "svelte";
import type { WatchedVariable } from "../bridge/sim-link";
import type { CoreLink } from "./startup";

/** Calls `send` with `read()` now and again each time its JSON text changes; returns the stopper. */
function sendEachChange<T>(read: () => T, send: (value: T) => void): () => void {
  return $effect.root(() => {
    let sent = "";
    $effect(() => {
      const value = read();
      const text = JSON.stringify(value);
      if (text === sent) return;
      sent = text;
      untrack(() => send(value));
    });
  });
}

/** Starts following; returns the function that stops it. */
export function followStateWatch(
  checklist: { readonly stateWatch: Record<string, number[]> },
  link: Pick<CoreLink, "sendStateWatch">,
): () => void {
  return sendEachChange(
    () => checklist.stateWatch,
    (watch) => link.sendStateWatch(watch),
  );
}

/**
 * Starts following; returns the function that stops it. What the simulator said of the variables
 * watched before is dropped with each new set.
 */
export function followVariableWatch(
  checklist: { readonly variableWatch: WatchedVariable[] },
  link: Pick<CoreLink, "sendVariableWatch">,
  sim: { clearVariableProblems(): void },
): () => void {
  return sendEachChange(
    () => checklist.variableWatch,
    (watch) => {
      link.sendVariableWatch(watch);
      sim.clearVariableProblems();
    },
  );
}
