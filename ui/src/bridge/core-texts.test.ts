import { describe, expect, it } from "vitest";
import {
  CoreTexts,
  followDocumentChanges,
  longestRetryMs,
  retryDelaysMs,
  type Wait,
} from "./core-texts";
import { EventHub } from "./bridge";

/**
 * A core whose answers to the storage commands the test gives one by one, in the order asked:
 * a write is listed as "key=text", a copy put aside as "aside key=text". Logs are answered at once.
 */
class HeldCore {
  sent: string[] = [];
  /** Each write's base, "none" when the write named none. */
  bases: string[] = [];
  logged: unknown[] = [];
  #answers: { resolve: (value: unknown) => void; reject: (error: Error) => void }[] = [];

  invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    if (cmd === "log") return (this.logged.push(args), Promise.resolve(null as T));
    expect(["storage_write", "storage_set_aside"]).toContain(cmd);
    const aside = cmd === "storage_set_aside" ? "aside " : "";
    if (!aside) this.bases.push("base" in args ? String(args.base) : "none");
    this.sent.push(`${aside}${String(args.key)}=${String(args.text)}`);
    return new Promise<T>((resolve, reject) =>
      this.#answers.push({ resolve: (value) => resolve(value as T), reject }),
    );
  }

  get waiting(): number {
    return this.#answers.length;
  }

  /** Answers the oldest command: true saves (naming a copy when one was asked for), false refuses. */
  async answer(saved: boolean, value: unknown = null): Promise<void> {
    const next = this.#answers.shift()!;
    if (saved) next.resolve(value);
    else next.reject(new Error("disk full"));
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

  it("tries a refused write again after growing pauses, tells the pilot after four, and goes on until it lands", async () => {
    const { core, time, texts, changes } = coreTexts();
    texts.write("fdc:settings", "a");
    for (const _pause of retryDelaysMs) {
      await core.answer(false);
      expect(texts.saveState().failed).toEqual([]);
      time.pass();
    }
    await core.answer(false);
    expect(texts.saveState()).toEqual({ pending: ["fdc:settings"], failed: ["fdc:settings"] });
    expect(changes.at(-1)).toBe("pending [fdc:settings] failed [fdc:settings]");
    for (let again = 0; again < 3; again++) {
      time.pass();
      await core.answer(false);
    }
    expect(time.pauses).toEqual([...retryDelaysMs, ...Array(4).fill(longestRetryMs)]);
    expect(core.logged).toEqual([
      { level: "error", message: "[storage] Could not save fdc:settings, trying again: disk full" },
    ]);

    time.pass();
    await core.answer(true);
    expect(core.sent).toEqual(Array(retryDelaysMs.length + 5).fill("fdc:settings=a"));
    expect(texts.saveState()).toEqual({ pending: [], failed: [] });
    expect(texts.savedTexts()).toEqual({ "fdc:settings": "a" });
  });

  it("sends a newer change at once, cutting a pause short, and stays failed until one lands", async () => {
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
    expect(core.sent.slice(-2)).toEqual(["fdc:settings=b", "fdc:settings=c"]);
    expect(texts.saveState()).toEqual({ pending: ["fdc:settings"], failed: ["fdc:settings"] });
    await core.answer(true);
    expect(texts.saveState()).toEqual({ pending: [], failed: [] });
    time.pass();
    time.pass();
    expect(core.waiting).toBe(0);
    expect(core.sent.at(-1)).toBe("fdc:settings=c");
  });
});

describe("CoreTexts putting data aside", () => {
  const checklist = "fdc:checklist";
  const named = (copy: string) => ({ copy });

  it("makes the copy before any write of its key, and lists it once the core names it", async () => {
    const { core, texts } = coreTexts();
    texts.setAside(checklist, "[7]", { profile: "Broken" });
    texts.write(checklist, "doc-1");
    texts.write("fdc:settings", "s");
    texts.write(checklist, "doc-2");
    expect(core.sent).toEqual(["aside fdc:checklist=[7]", "fdc:settings=s"]);
    expect(texts.asideCopies()).toEqual([]);

    await core.answer(true, named("/data/checklist.json.bad-1"));
    expect(core.sent.at(-1)).toBe("fdc:checklist=doc-2");
    expect(texts.asideCopies()).toEqual([
      { key: checklist, copy: "/data/checklist.json.bad-1", part: { profile: "Broken" } },
    ]);
    await core.answer(true);
    await core.answer(true);
    expect(texts.saveState()).toEqual({ pending: [], failed: [] });
    expect(texts.savedTexts()).toEqual({ [checklist]: "doc-2", "fdc:settings": "s" });
  });

  it.each<[string, boolean, unknown]>([
    ["a refusal", false, null],
    ["an answer naming no copy", true, { copy: "" }],
    ["an answer that is not a record", true, "done"],
  ])(
    "after %s, tries again like a write, and never writes the key meanwhile",
    async (_case, saved, answer) => {
      const { core, time, texts } = coreTexts();
      texts.setAside(checklist, "[7]");
      texts.write(checklist, "doc");
      for (const _pause of retryDelaysMs) {
        await core.answer(saved, answer);
        time.pass();
      }
      await core.answer(saved, answer);
      expect(core.sent).toEqual(Array(retryDelaysMs.length + 1).fill("aside fdc:checklist=[7]"));
      expect(texts.saveState()).toEqual({ pending: [checklist], failed: [checklist] });
      expect(core.logged).toHaveLength(1);
      expect(core.logged[0]).toMatchObject({
        level: "error",
        message: expect.stringMatching(
          /^\[storage\] Could not set aside a copy of data from fdc:checklist, trying again: /,
        ),
      });

      // The next change tries at once, the copy first.
      texts.write(checklist, "doc-2");
      expect(core.sent.at(-1)).toBe("aside fdc:checklist=[7]");
      await core.answer(true, named("/data/checklist.json.bad-1"));
      expect(core.sent.at(-1)).toBe("fdc:checklist=doc-2");
      await core.answer(true);
      expect(texts.saveState()).toEqual({ pending: [], failed: [] });
    },
  );

  it("starts with what the core put aside before the page", () => {
    const atStart = [{ key: "fdc:settings", copy: "/data/settings.json.bad-3" }];
    const texts = new CoreTexts(new HeldCore(), {}, undefined, atStart);
    expect(texts.asideCopies()).toEqual(atStart);
  });
});

describe("CoreTexts sharing a document with other screens", () => {
  const checklist = "fdc:checklist";
  const revision = (number: number) => ({ revision: number });

  function sharedTexts(preloaded: Record<string, string> = { [checklist]: "A" }) {
    const made = coreTexts(preloaded);
    const hub = new EventHub();
    followDocumentChanges(hub, made.texts);
    const publish = (text: string, number?: number) =>
      hub.emit("document-changed", { key: checklist, text, revision: number });
    const told: string[] = [];
    made.texts.onChanged(checklist, () => told.push(made.texts.read(checklist)!));
    return { ...made, hub, publish, told };
  }

  it("sends each write with its base, and takes up its merge unless nothing else was merged", async () => {
    const { core, texts, told, publish } = sharedTexts();
    // The preloaded text names no revision: the first merge is taken up.
    texts.write(checklist, "B");
    publish("AB", 1);
    await core.answer(true, revision(1));
    expect([texts.read(checklist), told, texts.savedTexts()]).toEqual([
      "AB",
      ["AB"],
      { [checklist]: "B" },
    ]);
    // The revision after the base's: the event is the write's own echo.
    texts.write(checklist, "ABC");
    publish("ABC'", 2);
    await core.answer(true, revision(2));
    expect([texts.read(checklist), told]).toEqual(["ABC", ["AB"]]);
    // Another screen wrote in between: the merge of this write's revision is taken up.
    texts.write(checklist, "ABCD");
    publish("XABC", 3);
    publish("XABCD", 4);
    await core.answer(true, revision(4));
    expect([texts.read(checklist), told]).toEqual(["XABCD", ["AB", "XABCD"]]);
    // The answer may come before the events: another screen's older revision is not shown.
    texts.write(checklist, "XABCDE");
    await core.answer(true, revision(6));
    publish("YXABCD", 5);
    expect([texts.read(checklist), told]).toEqual(["XABCDE", ["AB", "XABCD"]]);
    publish("YXABCDE", 6);
    expect(core.bases).toEqual(["A", "AB", "ABC", "XABCD"]);
    expect([texts.read(checklist), told]).toEqual(["YXABCDE", ["AB", "XABCD", "YXABCDE"]]);
  });

  it("sends an empty base for a document the core has none of yet", async () => {
    const { core, texts } = sharedTexts({});
    texts.write(checklist, "B");
    texts.write("fdc:theme", "T");
    expect(core.bases).toEqual(["", "none"]);
  });

  it("keeps a newer text and the base it was made from while an older write's answer comes back", async () => {
    const { core, texts, told, publish } = sharedTexts();
    texts.write(checklist, "B");
    texts.write(checklist, "BC");
    publish("XB", 2);
    await core.answer(true, revision(2));
    expect([texts.read(checklist), told]).toEqual(["BC", []]);
    expect(core.sent.at(-1)).toBe("fdc:checklist=BC");
    publish("XBC", 3);
    await core.answer(true, revision(3));
    expect(core.bases).toEqual(["A", "A"]);
    expect([texts.read(checklist), told]).toEqual(["XBC", ["XBC"]]);

    // When nothing else was merged, the newer text is made from the one just saved, so that
    // taking a change back reaches the core.
    texts.write(checklist, "XBCD");
    texts.write(checklist, "XBC");
    publish("XBCD", 4);
    await core.answer(true, revision(4));
    publish("XBC", 5);
    await core.answer(true, revision(5));
    expect(core.bases).toEqual(["A", "A", "XBC", "XBCD"]);
    expect([texts.read(checklist), told]).toEqual(["XBC", ["XBC"]]);
  });

  it("takes up another screen's change only while no change of its own is on its way", async () => {
    const { core, texts, told, hub, publish } = sharedTexts();
    publish("A2", 1);
    publish("A2", 1);
    expect([texts.read(checklist), told]).toEqual(["A2", ["A2"]]);

    texts.write(checklist, "A2B");
    publish("A3", 2);
    expect(texts.read(checklist)).toBe("A2B");
    publish("A3B", 3);
    await core.answer(true, revision(3));
    expect(core.bases).toEqual(["A2"]);
    expect(told).toEqual(["A2", "A3B"]);

    for (const payload of [
      null,
      { key: checklist },
      { key: "fdc:theme", text: "T" },
      { key: checklist, text: "old", revision: 2 },
    ]) {
      hub.emit("document-changed", payload);
    }
    expect([texts.read(checklist), texts.read("fdc:theme")]).toEqual(["A3B", null]);
  });

  it("takes up what another screen wrote after its own write's event, whichever comes first of that and the answer", async () => {
    const { core, texts, told, publish } = sharedTexts();
    texts.write(checklist, "AB");
    for (const [text, number] of [
      ["A0", 1],
      ["XAB", 2],
      ["XABY", 3],
    ] as const) {
      publish(text, number);
    }
    await core.answer(true, revision(2));
    expect([texts.read(checklist), told]).toEqual(["XABY", ["XABY"]]);
    texts.write(checklist, "XABYC");
    expect(core.bases).toEqual(["A", "XABY"]);
    await core.answer(true, revision(4));
    publish("XABYC", 4);
    publish("XABYCZ", 5);
    expect([texts.read(checklist), told]).toEqual(["XABYCZ", ["XABY", "XABYCZ"]]);
  });

  it("after the road came back, sends again a change that failed, on its old base", async () => {
    const { core, time, texts, told } = sharedTexts();
    texts.write(checklist, "B");
    for (const _pause of retryDelaysMs) {
      await core.answer(false);
      time.pass();
    }
    await core.answer(false);
    texts.receive(checklist, "Z", 7);
    expect(texts.read(checklist)).toBe("B");

    // The core may have started again: its revisions count from the start once more.
    texts.resync({ [checklist]: "Z" });
    expect(core.sent.at(-1)).toBe("fdc:checklist=B");
    expect(core.bases.at(-1)).toBe("A");
    await core.answer(true, revision(1));
    texts.receive(checklist, "ZB", 1);
    texts.resync({ [checklist]: "ZB2" });
    texts.resync({});
    expect([texts.read(checklist), told]).toEqual(["ZB2", ["ZB", "ZB2"]]);
  });
});
