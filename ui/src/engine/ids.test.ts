import { afterEach, expect, it, vi } from "vitest";
import { newId } from "./ids";

afterEach(() => vi.unstubAllGlobals());

it("takes eight characters of a random UUID", () => {
  expect(newId("item")).toMatch(/^item-[0-9a-f]{8}$/);
  expect(newId("item")).not.toBe(newId("item"));
});

it("falls back to base-36 digits of a random number without a UUID generator", () => {
  vi.stubGlobal("crypto", undefined);
  expect(newId("phase")).toMatch(/^phase-[0-9a-z]{1,8}$/);
});
