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

it("moves the pulse on the half second and the clock on the whole, never in the same tick", () => {
  const changes: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      changes.push(`clock ${secondBeat.count}`);
    });
    $effect(() => {
      changes.push(`pulse ${secondBeat.pulse}`);
    });
  });
  flushSync();
  changes.length = 0;
  for (let half = 0; half < 4; half++) {
    vi.advanceTimersByTime(500);
    flushSync();
    changes.push("|");
  }
  expect(changes.join(" ")).toMatch(/^pulse \d+ \| clock \d+ \| pulse \d+ \| clock \d+ \|$/);
  stop();
});
