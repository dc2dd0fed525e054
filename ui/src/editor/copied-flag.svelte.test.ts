import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { CopiedFlag } from "./copied-flag.svelte";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test("shows copied for 1500 ms after the clipboard took the text", async () => {
  const writeText = vi.fn(async () => {});
  const flag = new CopiedFlag(() => ({ writeText }));
  await flag.copy("{}");
  expect(writeText).toHaveBeenCalledWith("{}");
  expect(flag.copied).toBe(true);
  vi.advanceTimersByTime(1000);
  await flag.copy("{}");
  vi.advanceTimersByTime(1499);
  expect(flag.copied).toBe(true);
  vi.advanceTimersByTime(1);
  expect(flag.copied).toBe(false);
});

test.each([
  ["refuses", () => ({ writeText: () => Promise.reject(new Error("denied")) })],
  ["is missing", () => undefined],
])("stays silent when the clipboard %s", async (_, clipboard) => {
  const flag = new CopiedFlag(clipboard);
  await expect(flag.copy("{}")).resolves.toBeUndefined();
  expect(flag.copied).toBe(false);
});
