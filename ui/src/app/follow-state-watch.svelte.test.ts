import { flushSync } from "svelte";
import { expect, it } from "vitest";
import { followStateWatch } from "./follow-state-watch.svelte";

it("tells the core the watch at start and after each change of it, once", () => {
  const checklist = $state({ stateWatch: { "gear.down": [] } as Record<string, number[]> });
  const sent: string[] = [];
  const stop = followStateWatch(checklist, {
    sendStateWatch: (watch) => sent.push(JSON.stringify(watch)),
  });
  flushSync();
  checklist.stateWatch = { "gear.down": [] };
  flushSync();
  checklist.stateWatch = { "gear.down": [], "altitude.msl": [3000] };
  flushSync();
  stop();
  checklist.stateWatch = {};
  flushSync();
  expect(sent).toEqual(['{"gear.down":[]}', '{"gear.down":[],"altitude.msl":[3000]}']);
});
