import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { DismissStack } from "../app/dismiss-stack";
import { DeleteArm } from "./delete-arm.svelte";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("DeleteArm", () => {
  test("the first click arms, the second confirms and disarms", () => {
    const arm = new DeleteArm<string>();
    expect(arm.click("a")).toBe(false);
    expect(arm.isArmed("a")).toBe(true);
    expect(arm.click("a")).toBe(true);
    expect(arm.armed).toBeUndefined();
    vi.advanceTimersByTime(5000);
    expect(arm.click("a")).toBe(false);
  });

  test("disarms 3000 ms after arming", () => {
    const arm = new DeleteArm<string>();
    arm.click("a");
    vi.advanceTimersByTime(2999);
    expect(arm.isArmed("a")).toBe(true);
    vi.advanceTimersByTime(1);
    expect(arm.armed).toBeUndefined();
    expect(arm.click("a")).toBe(false);
  });

  test("arming another entry moves the arm and restarts the delay", () => {
    const arm = new DeleteArm<string>();
    arm.click("a");
    vi.advanceTimersByTime(2000);
    expect(arm.click("b")).toBe(false);
    expect([arm.isArmed("a"), arm.isArmed("b")]).toEqual([false, true]);
    vi.advanceTimersByTime(2000);
    expect(arm.click("b")).toBe(true);
  });

  test("disarming cancels the pending timer, so a later arm keeps its full delay", () => {
    const arm = new DeleteArm<string>();
    arm.click("a");
    vi.advanceTimersByTime(2000);
    arm.disarm();
    arm.click("a");
    vi.advanceTimersByTime(2000);
    expect(arm.isArmed("a")).toBe(true);
  });

  test("Escape disarms, and once disarmed the arm no longer takes Escape", () => {
    const stack = new DismissStack(document);
    const arm = new DeleteArm<string>(undefined, stack);
    arm.click("a");
    arm.click("b");
    expect(stack.keyDown({ key: "Escape", isComposing: false })).toBe(true);
    expect(arm.armed).toBeUndefined();
    expect(stack.size).toBe(0);
    expect(stack.keyDown({ key: "Escape", isComposing: false })).toBe(false);
  });
});
