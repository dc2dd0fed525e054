import { describe, expect, it } from "vitest";
import { LongPress, type PointerPosition, type Timer } from "./long-press";

// Runs what is due when the test steps it, like the browser's timers but on the test's time.
class StepTimer implements Timer {
  now = 0;
  #due = new Map<number, { at: number; run: () => void }>();
  #next = 0;

  set(run: () => void, ms: number): unknown {
    this.#due.set(++this.#next, { at: this.now + ms, run });
    return this.#next;
  }

  clear(handle: unknown): void {
    this.#due.delete(handle as number);
  }

  step(ms: number): void {
    this.now += ms;
    for (const [handle, { at, run }] of this.#due) {
      if (at > this.now) continue;
      this.#due.delete(handle);
      run();
    }
  }
}

const at = (
  clientX: number,
  clientY: number,
  pointerType = "touch",
  pointerId = 1,
): PointerPosition => ({
  pointerId,
  pointerType,
  clientX,
  clientY,
});

function setUp(acts = true) {
  const timer = new StepTimer();
  let presses = 0;
  const press = new LongPress(
    () => {
      presses++;
      return acts;
    },
    { timer },
  );
  return { timer, press, presses: () => presses };
}

describe("a long press", () => {
  it.each([
    ["a finger", "touch"],
    ["a pen", "pen"],
  ])("acts once %s has been held for the delay, not a moment before", (_who, pointerType) => {
    const { timer, press, presses } = setUp();
    press.down(at(50, 50, pointerType));
    timer.step(499);
    expect(presses()).toBe(0);
    timer.step(1);
    expect(presses()).toBe(1);
    timer.step(5000);
    expect(presses()).toBe(1);
  });

  it.each<[string, (press: LongPress) => void]>([
    ["a mouse", (press) => press.down(at(50, 50, "mouse"))],
    ["lifting first", (press) => (press.down(at(50, 50)), press.cancel())],
    ["moving more than 10 px", (press) => (press.down(at(50, 50)), press.move(at(58, 57)))],
    [
      "a second press replacing the first",
      (press) => (press.down(at(50, 50)), press.down(at(50, 50, "mouse", 2))),
    ],
  ])("does not act after %s", (_case, gesture) => {
    const { timer, press, presses } = setUp();
    gesture(press);
    timer.step(1000);
    expect(presses()).toBe(0);
    expect(press.takeClick()).toBe(false);
  });

  it.each([
    ["10 px away", at(56, 58)],
    ["another finger moving far", at(400, 400, "touch", 2)],
  ])("still acts after a move %s", (_case, move) => {
    const { timer, press, presses } = setUp();
    press.down(at(50, 50));
    press.move(move);
    timer.step(500);
    expect(presses()).toBe(1);
  });
});

describe("the click that ends a long press", () => {
  it("is swallowed once when the press acted, and the next tap's click is not", () => {
    const { timer, press } = setUp();
    press.down(at(50, 50));
    timer.step(500);
    expect(press.active).toBe(true);
    press.cancel();
    expect(press.takeClick()).toBe(true);
    expect(press.takeClick()).toBe(false);
    expect(press.active).toBe(false);
  });

  it("is left alone when the press did not act (nothing was cut off)", () => {
    const { timer, press } = setUp(false);
    press.down(at(50, 50));
    timer.step(500);
    expect(press.takeClick()).toBe(false);
  });

  it("is forgotten by the next press when the lift sent none", () => {
    const { timer, press } = setUp();
    press.down(at(50, 50));
    timer.step(500);
    press.down(at(50, 50));
    press.cancel();
    expect(press.takeClick()).toBe(false);
  });
});
