import { describe, expect, it } from "vitest";
import { CoreTexts, retryDelaysMs, type Wait } from "./core-texts";
import { LocalTexts } from "./storage";

/** A core whose answers to "storage_write" the test gives one by one, in the order asked. */
class HeldCore {
  sent: string[] = [];
  #answers: { resolve: () => void; reject: (error: Error) => void }[] = [];

  invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    expect(cmd).toBe("storage_write");
    this.sent.push(`${String(args.key)}=${String(args.text)}`);
    return new Promise<T>((resolve, reject) =>
      this.#answers.push({ resolve: () => resolve(null as T), reject }),
    );
  }

  get waiting(): number {
    return this.#answers.length;
  }

  async answer(saved: boolean): Promise<void> {
    const next = this.#answers.shift()!;
    if (saved) next.resolve();
    else next.reject(new Error("storage_write: disk full"));
    for (let turn = 0; turn < 10; turn++) await Promise.resolve();
  }
}

/** Pauses that pass only when the test says so. */
class SteppedWait {
  pauses: number[] = [];
  #due: (() => void)[] = [];
  wait: Wait = (ms, then) => {
    this.pauses.push(ms);
    this.#due.push(then);
  };
  pass(): void {
    this.#due.shift()!();
  }
}

function coreTexts(preloaded: Record<string, string> = {}) {
  const core = new HeldCore();
  const time = new SteppedWait();
  const texts = new CoreTexts(core, preloaded, time.wait);
  const changes: string[] = [];
  texts.onSaveState(() => {
    const { pending, failed } = texts.saveState();
    changes.push(`pending [${pending.join()}] failed [${failed.join()}]`);
  });
  return { core, time, texts, changes };
}

describe("CoreTexts", () => {
  it("reads the preloaded texts and its own writes at once, before the core answers", () => {
    const { core, texts } = coreTexts({ "fdc:theme": '{"theme":"day"}' });
    expect([texts.read("fdc:theme"), texts.read("fdc:settings")]).toEqual([
      '{"theme":"day"}',
      null,
    ]);
    texts.write("fdc:theme", '{"theme":"nvg"}');
    expect(texts.read("fdc:theme")).toBe('{"theme":"nvg"}');
    expect(core.sent).toEqual(['fdc:theme={"theme":"nvg"}']);
  });

  it("keeps one write per key on its way and sends only the latest text after it", async () => {
    const { core, texts, changes } = coreTexts();
    texts.write("fdc:theme", "1");
    texts.write("fdc:settings", "a");
    texts.write("fdc:theme", "2");
    texts.write("fdc:theme", "3");
    expect(core.sent).toEqual(["fdc:theme=1", "fdc:settings=a"]);

    await core.answer(true);
    expect(core.sent.at(-1)).toBe("fdc:theme=3");
    await core.answer(true);
    await core.answer(true);
    expect(core.sent).toEqual(["fdc:theme=1", "fdc:settings=a", "fdc:theme=3"]);
    expect(texts.savedTexts()).toEqual({ "fdc:theme": "3", "fdc:settings": "a" });
    expect(changes.at(-1)).toBe("pending [] failed []");
  });

  it("tries a refused write again after growing pauses, then reports the key as failed", async () => {
    const { core, time, texts, changes } = coreTexts();
    texts.write("fdc:settings", "a");
    for (const _pause of retryDelaysMs) {
      await core.answer(false);
      time.pass();
    }
    await core.answer(false);
    expect(time.pauses).toEqual(retryDelaysMs);
    expect(core.sent).toHaveLength(retryDelaysMs.length + 1);
    expect(core.waiting).toBe(0);
    expect(texts.saveState()).toEqual({ pending: [], failed: ["fdc:settings"] });
    expect(changes.at(-1)).toBe("pending [] failed [fdc:settings]");
    expect(texts.read("fdc:settings")).toBe("a");
  });

  it("sends the newest text when a pause ends, and stays failed until a write succeeds", async () => {
    const { core, time, texts } = coreTexts();
    texts.write("fdc:settings", "a");
    for (const _pause of retryDelaysMs) {
      await core.answer(false);
      time.pass();
    }
    await core.answer(false);

    texts.write("fdc:settings", "b");
    await core.answer(false);
    texts.write("fdc:settings", "c");
    expect(texts.saveState()).toEqual({ pending: ["fdc:settings"], failed: ["fdc:settings"] });
    time.pass();
    expect(core.sent.slice(-2)).toEqual(["fdc:settings=b", "fdc:settings=c"]);
    await core.answer(true);
    expect(texts.saveState()).toEqual({ pending: [], failed: [] });
  });
});

describe("LocalTexts", () => {
  it("reports a write the browser refuses instead of throwing, until one succeeds", () => {
    const storage = new Map<string, string>();
    let full = false;
    const local = {
      getItem: (key: string) => storage.get(key) ?? null,
      setItem: (key: string, text: string) => {
        if (full) throw new DOMException("quota", "QuotaExceededError");
        storage.set(key, text);
      },
    } as Storage;
    const texts = new LocalTexts(local);
    let changes = 0;
    texts.onSaveState(() => changes++);

    full = true;
    texts.write("fdc:theme", "a");
    texts.write("fdc:theme", "b");
    expect([texts.saveState().failed, changes, texts.read("fdc:theme")]).toEqual([
      ["fdc:theme"],
      1,
      null,
    ]);
    full = false;
    texts.write("fdc:theme", "c");
    expect([texts.saveState().failed, changes, texts.read("fdc:theme")]).toEqual([[], 2, "c"]);
  });
});
