import { beforeEach, describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { Catalogue } from "../catalogue/catalogue.svelte";
import { defaultSettings, secondScreenDefaults, SettingsStore } from "./settings-store.svelte";

let medium: MemoryTexts;
let catalogue: Catalogue;

function storeWith(stored?: string): SettingsStore {
  if (stored !== undefined) medium.texts.set("fdc:settings", stored);
  return new SettingsStore(documentStorage(medium), catalogue);
}

const nextStep = () => Promise.resolve();

beforeEach(() => {
  medium = new MemoryTexts();
  catalogue = new Catalogue();
});

describe("loading the settings", () => {
  it.each([
    ["nothing stored", undefined],
    ["an empty text", ""],
    ["text that is not JSON", "{not json"],
    ["a JSON array", "[1,2]"],
    [
      "every field null",
      JSON.stringify(Object.fromEntries(Object.keys(defaultSettings).map((k) => [k, null]))),
    ],
  ])("starts with every default from %s", (_case, stored) => {
    const store = storeWith(stored);
    // Settings kept from before the first start's question count as its answer.
    const answered =
      stored === undefined || stored === "" || stored === "{not json"
        ? {}
        : { simSourceChosen: true };
    expect({ ...pick(store) }).toEqual({ ...defaultSettings, ...answered });
  });

  it("keeps a stored volume of 0 and defaults every other field", () => {
    const store = storeWith('{"volume":0}');
    expect(pick(store)).toEqual({ ...defaultSettings, volume: 0, simSourceChosen: true });
  });

  it("asks for the simulator only with nothing stored, and stores the answer", async () => {
    const store = storeWith();
    expect(store.simSourceChosen).toBe(false);
    store.chooseSimSource("xplane");
    await nextStep();
    expect(JSON.parse(medium.writes.at(-1)!)).toMatchObject({
      simSource: "xplane",
      simSourceChosen: true,
    });
    expect(storeWith(medium.writes.at(-1)).simSourceChosen).toBe(true);
  });

  it.each([
    ["appOpacity", 0, 0.3],
    ["appOpacity", 7, 1],
    ["volume", -0.5, 0],
    ["volume", 1.7, 1],
    ["volume", "0.4", defaultSettings.volume],
    ["soundEnabled", "false", true],
    ["voiceEnabled", 0, true],
    ["checkSound", "gong", "switch"],
    ["simSource", "none", "mock"],
    ["locale", 42, "en"],
    ["locale", "de", "de"],
    ["xplaneAddress", 49000, ""],
    ["xplaneAddress", "sim-pc", "sim-pc"],
    ["msfsAddress", "sim-pc", ""],
    ["msfsAddress", "[::1]:500", "[::1]:500"],
    ["secondScreen", "yes", false],
    ["secondScreenPort", 80, 8740],
    ["secondScreenPort", 65536, 8740],
    ["secondScreenPort", 8740.5, 8740],
    ["secondScreenPort", 1024, 1024],
    ["autoAdvance", 1, false],
    ["textSize", 200, 150],
    ["textSize", 87, 90],
    ["textSize", "120", 100],
  ])("mends a stored %s of %j to %j", (field, stored, expected) => {
    const store = storeWith(JSON.stringify({ [field]: stored }));
    expect(pick(store)[field as keyof typeof defaultSettings]).toEqual(expected);
  });
});

describe("saving the settings", () => {
  it("writes nothing until something changes", async () => {
    const store = storeWith('{"volume":0}');
    store.soundEnabled = true;
    await nextStep();
    expect(medium.writes).toEqual([]);
  });

  it("starts a second screen silent, and lets its pilot turn sound and voice on", () => {
    const store = new SettingsStore(documentStorage(medium), catalogue, secondScreenDefaults);
    expect([store.soundEnabled, store.voiceEnabled]).toEqual([false, false]);
    medium.texts.set("fdc:settings", '{"soundEnabled":true}');
    const again = new SettingsStore(documentStorage(medium), catalogue, secondScreenDefaults);
    expect([again.soundEnabled, again.voiceEnabled]).toEqual([true, false]);
  });

  it("writes all nineteen fields in their fixed order after a change", async () => {
    const store = storeWith('{"volume":0}');
    store.toggleVoice();
    await nextStep();
    expect(medium.writes).toEqual([
      '{"locale":"en","soundEnabled":true,"voiceEnabled":false,"volume":0,"checkSound":"switch",' +
        '"copilotEnabled":true,"simSource":"mock","alwaysOnTop":true,"appOpacity":1,"sidebarOpen":true,' +
        '"controls":{"keys":false,"buttons":false,"bindings":{"tick-item":{"key":"<Control><Alt><Shift>F5","button":null},' +
        '"next-item":{"key":"<Control><Alt><Shift>F7","button":null},"previous-item":{"key":"<Control><Alt><Shift>F6","button":null},' +
        '"next-phase":{"key":"<Control><Alt><Shift>F8","button":null}}},' +
        '"msfsAddress":"","xplaneAddress":"","secondScreen":false,"secondScreenPort":8740,' +
        '"autoAdvance":false,"textSize":100,"followAircraft":false,"simSourceChosen":true}',
    ]);
  });

  it("writes the changes of one step once, with the final state", async () => {
    const store = storeWith();
    store.toggleSound();
    store.toggleCopilot();
    store.volume = 0.35;
    store.checkSound = "blip";
    await nextStep();
    expect(medium.writes).toHaveLength(1);
    expect(JSON.parse(medium.writes[0])).toMatchObject({
      soundEnabled: false,
      copilotEnabled: false,
      volume: 0.35,
      checkSound: "blip",
    });
  });

  it("keeps only addresses the core takes, and empty ones", async () => {
    const store = storeWith('{"msfsAddress":"192.168.1.20:500","xplaneAddress":"sim-pc"}');
    store.msfsAddress = "192.168.1.20";
    store.xplaneAddress = "sim pc";
    expect([store.msfsAddress, store.xplaneAddress]).toEqual(["192.168.1.20:500", "sim-pc"]);
    await nextStep();
    expect(medium.writes).toEqual([]);
    store.msfsAddress = "";
    store.xplaneAddress = "[fe80::1]:49001";
    await nextStep();
    expect(JSON.parse(medium.writes[0])).toMatchObject({
      msfsAddress: "",
      xplaneAddress: "[fe80::1]:49001",
    });
  });

  it("clamps the sliders' values written by views", () => {
    const store = storeWith();
    store.appOpacity = 0;
    store.volume = 1.7;
    expect([store.appOpacity, store.volume]).toEqual([0.3, 1]);
    store.volume = Number.NaN;
    expect(store.volume).toBe(1);
    store.secondScreenPort = 99_999;
    expect(store.secondScreenPort).toBe(8740);
    store.textSize = 134;
    expect(store.textSize).toBe(130);
    store.textSize = Number.NaN;
    expect(store.textSize).toBe(130);
  });
});

describe("language", () => {
  it("switches the catalogue at once and survives a restart", async () => {
    storeWith().setLocale("fr");
    expect(catalogue.text("checklist.copilotMode")).toBe("Mode copilote");
    await nextStep();
    const restarted = storeWith();
    expect(restarted.locale).toBe("fr");
    restarted.setLocale("en");
    expect(catalogue.text("checklist.copilotMode")).toBe("Copilot mode");
  });
});

function pick(store: SettingsStore) {
  const keys = Object.keys(defaultSettings) as (keyof typeof defaultSettings)[];
  return Object.fromEntries(keys.map((key) => [key, store[key]])) as typeof defaultSettings;
}

describe("reactivity", () => {
  it("shows a change at once to everything that reads the field", () => {
    const store = storeWith();
    const seen: boolean[] = [];
    const stop = $effect.root(() => {
      $effect(() => {
        seen.push(store.alwaysOnTop);
      });
    });
    flushSync();
    store.alwaysOnTop = false;
    flushSync();
    store.alwaysOnTop = true;
    flushSync();
    stop();
    expect(seen).toEqual([true, false, true]);
  });
});
