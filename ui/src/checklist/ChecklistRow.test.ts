import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { render } from "@testing-library/svelte";
import ChecklistRow from "./ChecklistRow.svelte";

let focused = true;

beforeEach(() => {
  vi.useFakeTimers();
  focused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const row = {
  item: { id: "battery", label: "Battery Master", action: "ON" },
  rawAuto: false,
  checked: false,
  auto: false,
  source: "none" as const,
};

describe("the copilot cursor's pulse", () => {
  it("dims every other second while the window has the focus, and rests at full strength without it", () => {
    const view = render(ChecklistRow, { row, index: 0, cursor: true, next: false, ontoggle() {} });
    const dimmedEachSecond = (seconds: number) =>
      Array.from({ length: seconds }, () => {
        vi.advanceTimersByTime(1000);
        flushSync();
        return view.getByTestId("cursor-bar").classList.contains("dimmed");
      });
    expect(dimmedEachSecond(2)).toEqual([true, false]);
    focused = false;
    window.dispatchEvent(new FocusEvent("blur"));
    expect(dimmedEachSecond(3)).toEqual([false, false, false]);
    focused = true;
    window.dispatchEvent(new FocusEvent("focus"));
    expect(dimmedEachSecond(2).sort()).toEqual([false, true]);
    view.unmount();
  });
});
