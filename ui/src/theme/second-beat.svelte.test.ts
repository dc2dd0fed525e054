import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { secondBeat } from "./second-beat.svelte";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it("runs one timer for all its readers, while any reads it", () => {
  const seen: number[][] = [[], []];
  const stops = seen.map((counts) =>
    $effect.root(() => {
      $effect(() => {
        counts.push(secondBeat.count);
      });
    }),
  );
  flushSync();
  expect(vi.getTimerCount()).toBe(1);
  for (let second = 0; second < 2; second++) {
    vi.advanceTimersByTime(1000);
    flushSync();
  }
  expect(seen).toEqual([
    [0, 1, 2],
    [0, 1, 2],
  ]);
  stops.forEach((stop) => stop());
  flushSync();
  expect(vi.getTimerCount()).toBe(0);
});
