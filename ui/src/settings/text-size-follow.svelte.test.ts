import { afterEach, describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { followTextSize } from "./text-size-follow.svelte";

let stop: () => void = () => {};
afterEach(() => stop());

const key = (init: KeyboardEventInit) =>
  new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });

describe("the text size", () => {
  it("sets the root font size from the setting, and the keys step it within its range", () => {
    const settings = $state({ textSize: 140 });
    stop = followTextSize(settings, document, window);
    flushSync();
    expect(document.documentElement.style.fontSize).toBe("140%");

    const larger = key({ key: "=", code: "Equal", ctrlKey: true });
    document.body.dispatchEvent(larger);
    document.body.dispatchEvent(key({ key: "=", code: "Equal", ctrlKey: true }));
    flushSync();
    expect(larger.defaultPrevented).toBe(true);
    expect(settings.textSize).toBe(150);
    expect(document.documentElement.style.fontSize).toBe("150%");

    document.body.dispatchEvent(key({ key: "-", code: "Minus", ctrlKey: true }));
    expect(settings.textSize).toBe(140);
    document.body.dispatchEvent(key({ key: "0", code: "Digit0", ctrlKey: true }));
    expect(settings.textSize).toBe(100);

    const typed = key({ key: "-", code: "Minus" });
    document.body.dispatchEvent(typed);
    expect([settings.textSize, typed.defaultPrevented]).toEqual([100, false]);
  });

  it("gives the root its standard size back when it stops", () => {
    const settings = $state({ textSize: 120 });
    followTextSize(settings, document, window)();
    expect(document.documentElement.style.fontSize).toBe("");
    document.body.dispatchEvent(key({ key: "=", code: "Equal", ctrlKey: true }));
    expect(settings.textSize).toBe(120);
  });
});
