import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { render } from "@testing-library/svelte";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { appStoresContext, createAppStores } from "./app-stores";
import AppFooter from "./AppFooter.svelte";

const stores = () =>
  createAppStores({
    storage: documentStorage(new MemoryTexts()),
    bridge: new FakeCore(),
    screen: "main",
  });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-03-07T21:05:09Z"));
});

afterEach(() => vi.useRealTimers());

describe("AppFooter clock", () => {
  it("reads --:--:-- until its first refresh, then UTC each second in a new text node, and stops when removed", () => {
    const footer = render(AppFooter, { context: appStoresContext(stores()) });
    const clock = () => {
      flushSync();
      return footer.getByTestId("utc-clock").textContent;
    };
    expect(clock()).toBe("--:--:--");
    vi.advanceTimersByTime(999);
    expect(clock()).toBe("--:--:--");
    vi.advanceTimersByTime(1);
    expect(clock()).toBe("21:05:10");
    // A new text node each second, not the same one edited (see the component).
    const shown = footer.getByTestId("utc-clock").firstChild;
    vi.advanceTimersByTime(1000);
    expect(clock()).toBe("21:05:11");
    expect(footer.getByTestId("utc-clock").firstChild).not.toBe(shown);
    footer.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
