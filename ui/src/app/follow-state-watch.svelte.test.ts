import { flushSync } from "svelte";
import { expect, it } from "vitest";
import type { WatchedVariable } from "../bridge/sim-link";
import { followStateWatch, followVariableWatch } from "./follow-state-watch.svelte";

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

it("tells the core the selected aircraft's variables on each change, and forgets their problems", () => {
  const fuel = { key: "fuel", xplane: "sim/fuel[0]" };
  const checklist = $state({ variableWatch: [fuel] as WatchedVariable[] });
  const sent: string[] = [];
  const stop = followVariableWatch(
    checklist,
    { sendVariableWatch: (watch) => sent.push(JSON.stringify(watch)) },
    { clearVariableProblems: () => sent.push("cleared") },
  );
  flushSync();
  checklist.variableWatch = [{ ...fuel }];
  flushSync();
  checklist.variableWatch = [];
  flushSync();
  stop();
  expect(sent).toEqual([JSON.stringify([fuel]), "cleared", "[]", "cleared"]);
});
