import { describe, expect, test } from "vitest";
import { UndoNotice, type StartTimer } from "./undo-notice.svelte";

/** A clock the test moves by hand; `pending` counts the timers not yet fired nor cancelled. */
function manualClock() {
  let now = 0;
  let timers: { at: number; callback: () => void }[] = [];
  const timer: StartTimer = (callback, ms) => {
    const entry = { at: now + ms, callback };
    timers.push(entry);
    return () => (timers = timers.filter((candidate) => candidate !== entry));
  };
  const advance = (ms: number) => {
    now += ms;
    const due = timers.filter((entry) => entry.at <= now);
    timers = timers.filter((entry) => entry.at > now);
    due.forEach((entry) => entry.callback());
  };
  return { timer, advance, pending: () => timers.length };
}

function setUp() {
  const clock = manualClock();
  const notice = new UndoNotice({ timer: clock.timer });
  const undone: string[] = [];
  const offer = (name: string) =>
    notice.offer({ text: () => `${name} done`, undo: () => undone.push(name) });
  return { clock, notice, undone, offer };
}

describe("UndoNotice", () => {
  test("shows the offer for 10 s, then closes without undoing", () => {
    const { clock, notice, undone, offer } = setUp();
    offer("reset");
    clock.advance(9_999);
    expect(notice.text).toBe("reset done");
    clock.advance(1);
    expect([notice.shown, notice.text, undone]).toEqual([false, undefined, []]);
  });

  test("undo runs the action's way back once and closes the notice", () => {
    const { clock, notice, undone, offer } = setUp();
    offer("reset");
    clock.advance(5_000);
    notice.undo();
    notice.undo();
    expect([notice.shown, undone, clock.pending()]).toEqual([false, ["reset"], 0]);
  });

  test("a newer offer replaces the shown one, whose way back is gone, with a full delay", () => {
    const { clock, notice, undone, offer } = setUp();
    offer("reset");
    const firstSerial = notice.serial;
    clock.advance(6_000);
    offer("delete");
    expect(notice.serial).toBeGreaterThan(firstSerial);
    clock.advance(6_000);
    expect(notice.text).toBe("delete done");
    notice.undo();
    expect(undone).toEqual(["delete"]);
    expect(clock.pending()).toBe(0);
  });

  test("dismissing closes it without undoing", () => {
    const { clock, notice, undone, offer } = setUp();
    offer("reset");
    notice.dismiss();
    notice.undo();
    expect([notice.shown, undone, clock.pending()]).toEqual([false, [], 0]);
  });

  test("held, it stays past its delay; released, it stays a full delay more", () => {
    const { clock, notice, offer } = setUp();
    offer("reset");
    clock.advance(8_000);
    notice.hold();
    clock.advance(60_000);
    expect(notice.shown).toBe(true);
    notice.release();
    clock.advance(9_999);
    expect(notice.shown).toBe(true);
    clock.advance(1);
    expect(notice.shown).toBe(false);
  });

  test("releasing after the notice closed shows nothing again", () => {
    const { clock, notice, offer } = setUp();
    offer("reset");
    notice.hold();
    notice.dismiss();
    notice.release();
    expect([notice.shown, clock.pending()]).toEqual([false, 0]);
  });
});
