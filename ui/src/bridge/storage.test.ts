import { describe, expect, it } from "vitest";
import { documentStorage, jsonText, LocalTexts } from "./storage";

describe("documentStorage", () => {
  it("puts a text that is not JSON aside whole, and reads it as absent", () => {
    const texts = new LocalTexts(localStorage);
    localStorage.clear();
    localStorage.setItem("fdc:theme", "{not json");
    const storage = documentStorage(texts);
    expect(storage.loadStored("fdc:theme", { theme: "day" })).toEqual({ theme: "day" });
    expect(localStorage.getItem("fdc:theme.bad-1")).toBe("{not json");
    expect(texts.asideCopies()).toEqual([
      { key: "fdc:theme", copy: "localStorage: fdc:theme.bad-1" },
    ]);
  });

  it("writes data nested past JSON.stringify's reach as the JSON it was read from", () => {
    const deep = `{"a":[${"[".repeat(50_000)}1,{"b":null,"c":"é\\""}${"]".repeat(50_000)}]}`;
    const value: unknown = JSON.parse(deep);
    expect(() => JSON.stringify(value)).toThrow(RangeError);
    expect(jsonText(value)).toBe(deep);
    expect(jsonText({ a: undefined, b: [undefined, () => 1], c: 2 })).toBe(
      '{"b":[null,null],"c":2}',
    );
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

  it("keeps copies under numbered keys, and writes nothing over a key whose copy failed", () => {
    const storage = new Map<string, string>([["fdc:checklist.bad-1", "older"]]);
    let full = false;
    const local = {
      getItem: (key: string) => storage.get(key) ?? null,
      setItem: (key: string, text: string) => {
        if (full) throw new DOMException("quota", "QuotaExceededError");
        storage.set(key, text);
      },
    } as Storage;
    const texts = new LocalTexts(local);

    full = true;
    texts.setAside("fdc:checklist", "[7]", { member: "customAircraft" });
    full = false;
    texts.write("fdc:settings", "s");
    expect(texts.saveState().failed).toEqual(["fdc:checklist"]);
    storage.set("fdc:checklist", "original");
    full = true;
    texts.write("fdc:checklist", "doc");
    expect(storage.get("fdc:checklist")).toBe("original");

    full = false;
    texts.write("fdc:checklist", "doc-2");
    expect([storage.get("fdc:checklist.bad-2"), storage.get("fdc:checklist")]).toEqual([
      "[7]",
      "doc-2",
    ]);
    expect(texts.saveState().failed).toEqual([]);
    expect(texts.asideCopies()).toEqual([
      {
        key: "fdc:checklist",
        copy: "localStorage: fdc:checklist.bad-2",
        part: { member: "customAircraft" },
      },
    ]);
  });
});
