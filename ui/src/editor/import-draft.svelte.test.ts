import { strToU8, unzipSync, zipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { UndoNotice, type StartTimer } from "../app/undo-notice.svelte";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { catalogue } from "../catalogue/catalogue.svelte";
import {
  buildArchive,
  ChecklistStore,
  copyProfile,
  importErrors,
  profileLimits,
  type AircraftProfile,
} from "../engine";
import { ImportDraft } from "./import-draft.svelte";

afterEach(() => catalogue.setLanguage("en"));

let store: ChecklistStore;
let notice: UndoNotice;
/** The undo notice's pending expiry, run by the test instead of a clock. */
let expire: (() => void) | undefined;

beforeEach(() => {
  store = new ChecklistStore({ storage: documentStorage(new MemoryTexts()) });
  const timer: StartTimer = (callback) => {
    expire = callback;
    return () => (expire = undefined);
  };
  notice = new UndoNotice({ timer });
});

const draft = () => new ImportDraft(store, notice);
const library = () => store.aircraft.map(copyProfile);

function profile(id: string, label = "Item"): AircraftProfile {
  return {
    schemaVersion: 1,
    id,
    name: id.toUpperCase(),
    phases: [{ id: "p", name: "P", items: [{ id: "i", label, action: "A" }] }],
  };
}

function file(bytes: Uint8Array | string, name: string): File {
  return new File([bytes as Uint8Array<ArrayBuffer>], name);
}

describe("a pasted or loaded profile", () => {
  test("a failed attempt replaces the errors, keeps the text and imports nothing", () => {
    const d = draft();
    const before = library();
    d.text = "{";
    expect(d.submit()).toBe("stopped");
    expect(d.errors).toEqual([importErrors.invalidJson]);
    d.text = "[]";
    d.submit();
    expect(d.errors).toEqual([importErrors.missingName, importErrors.missingPhases]);
    expect(d.text).toBe("[]");
    expect(library()).toEqual(before);
  });

  test("a clean import selects the profile, empties the draft and has nothing to report", () => {
    const d = draft();
    d.text = "[]";
    d.submit();
    d.text = '{"name": "Élan 2", "phases": [{}]}';
    expect(d.submit()).toBe("done");
    expect(store.selectedAircraftId).toBe("elan-2");
    expect([d.text, d.errors, d.report, notice.shown]).toEqual(["", [], undefined, false]);
  });

  test.each([
    ["", false],
    [" \n\t\u00a0\ufeff", false],
    [" x ", true],
  ])("text %j can be imported: %s", (text, can) => {
    const d = draft();
    d.text = text;
    expect(d.canImport).toBe(can);
  });

  test("loading one JSON file puts its text in the field and leaves the errors", async () => {
    const d = draft();
    d.text = "{";
    d.submit();
    await d.load([new Blob(['{"name":"Ça"}'])]);
    expect([d.text, d.loaded]).toEqual(['{"name":"Ça"}', undefined]);
    expect(d.errors).toEqual([importErrors.invalidJson]);
  });

  test("names a limit the text goes past, in the interface's language, and imports nothing", () => {
    const d = draft();
    const deep = 100_000;
    d.text = `{"name":"N","phases":[{"items":[{"autoCheck":${"[".repeat(deep)}${"]".repeat(deep)}}]}]}`;
    expect(d.submit()).toBe("stopped");
    expect(d.errors).toEqual(["An auto-validation rule is nested too deeply: at most 18 levels."]);
    catalogue.setLanguage("fr");
    expect(d.errors).toEqual([
      "Une règle d'auto-validation est trop imbriquée : 18 niveaux au plus.",
    ]);
    d.text = '{"name":"N","phases":[{"items":[{"label":"' + "x".repeat(201) + '"}]}]}';
    d.submit();
    expect(d.errors).toEqual(["Champ « label » trop long : 200 caractères au plus."]);
    d.text = "{";
    d.submit();
    expect(d.errors).toEqual([importErrors.invalidJson]);
    expect(store.customAircraft).toEqual([]);
  });

  test("refuses to load a text file larger than the text limit, naming it", async () => {
    const d = draft();
    d.text = "kept";
    await d.load([new Blob([" ".repeat(profileLimits.text + 1)])]);
    expect([d.text, d.errors]).toEqual([
      "kept",
      ["The text is too long: at most 2000000 characters."],
    ]);
  });

  test.each([
    ["no file", []],
    [
      "an unreadable file",
      [
        {
          slice: () => ({ arrayBuffer: () => Promise.reject(new Error("gone")) }),
        } as unknown as Blob,
      ],
    ],
  ])("%s changes nothing", async (_, files) => {
    const d = draft();
    d.text = "kept";
    await d.load(files);
    expect(d.text).toBe("kept");
  });

  test("imports a profile whose rules can never tick, and names each such item", () => {
    const d = draft();
    d.text = JSON.stringify({
      name: "Nav",
      phases: [
        {
          name: "Taxi",
          items: [
            { label: "Nav lights", autoCheck: { variable: "light.nav", op: "truthy" } },
            { label: "Gear", autoCheck: { variable: "gear.down", op: "==", value: true } },
            { label: "Fine", autoCheck: { variable: "gear.down", op: "truthy" } },
          ],
        },
      ],
    });
    expect(d.submit()).toBe("reported");
    expect(store.selectedAircraft.name).toBe("Nav");
    expect(d.report).toEqual({
      imported: 1,
      refused: [],
      rules: [
        {
          aircraft: "Nav",
          reports: [
            expect.objectContaining({
              itemLabel: "Nav lights",
              problem: { kind: "unknownVariable", variable: "light.nav" },
            }),
            expect.objectContaining({
              itemLabel: "Gear",
              problem: { kind: "unknownOperator", op: '"=="' },
            }),
          ],
        },
      ],
      clists: [],
    });
  });
});

describe("a replacing import", () => {
  test("acts at once, offers undo of exactly the replaced profile, and the offer expires", () => {
    store.importAircraft(profile("mine", "Before"));
    store.importAircraft(profile("other"));
    const before = library();
    const d = draft();
    d.text = JSON.stringify(profile("mine", "After"));
    // The pilot's profile differs from what comes in, so the first press only warns.
    expect(d.submit()).toBe("stopped");
    expect(d.replaceWarning).toEqual(["MINE"]);
    expect(library()).toEqual(before);
    expect(d.submit()).toBe("done");
    expect(store.aircraft.find((entry) => entry.id === "mine")?.phases[0].items[0].label).toBe(
      "After",
    );
    expect(notice.text).toBe("“MINE” replaced by the import.");

    notice.undo();
    expect(library()).toEqual(before);

    d.text = JSON.stringify(profile("mine", "Again"));
    d.submit();
    d.submit();
    expect(notice.shown).toBe(true);
    expect(expire).toBeDefined();
    expire!();
    expect(notice.shown).toBe(false);
    expect(store.aircraft.find((entry) => entry.id === "mine")?.phases[0].items[0].label).toBe(
      "Again",
    );
  });

  test("a built-in replaced as shipped acts without asking, and its undo lists it again", () => {
    const before = library();
    const d = draft();
    d.text = JSON.stringify(profile("c172"));
    expect(d.submit()).toBe("done");
    expect(notice.text).toBe("“Cessna 172” replaced by the import.");
    notice.undo();
    expect(library()).toEqual(before);
    expect(store.customAircraft).toEqual([]);
  });

  test("a changed text asks again", () => {
    store.importAircraft(profile("mine", "Before"));
    const d = draft();
    d.text = JSON.stringify(profile("mine", "After"));
    d.submit();
    d.text = JSON.stringify(profile("mine", "After!"));
    expect(d.replaceWarning).toBeUndefined();
    expect(d.submit()).toBe("stopped");
    expect(d.replaceWarning).toEqual(["MINE"]);
  });
});

describe("a loaded archive", () => {
  test("brings back the library it was exported from, and reports what it refused", async () => {
    store.importAircraft(profile("mine"));
    store.selectAircraft("c172");
    store.renamePhase("Edited");
    const exported = library();
    const entries = unzipSync(await buildArchive(exported));
    const bytes = zipSync({ ...entries, "zz-broken.json": strToU8("{") });

    store.deleteAircraft("mine");
    store.deleteAircraft("b738");
    store.selectAircraft("c172");
    store.renamePhase("Changed since");

    const d = draft();
    await d.load([file(bytes, "quilmora-avions.zip")]);
    expect(d.loaded?.entries).toHaveLength(exported.length + 1);
    expect(d.canImport).toBe(true);
    // The pilot changed c172 since the backup: the first press names it.
    expect(d.submit()).toBe("stopped");
    expect(d.replaceWarning).toEqual(["Cessna 172"]);
    expect(d.submit()).toBe("reported");
    expect(library()).toEqual(exported);
    expect(d.report).toEqual({
      imported: exported.length,
      refused: [
        { name: "zz-broken.json", refusal: { kind: "errors", errors: [importErrors.invalidJson] } },
      ],
      rules: [],
      clists: [],
    });
    expect(d.loaded).toBeUndefined();
    expect(notice.text).toBe(`Aircraft imported from the backup: ${exported.length}.`);
    notice.undo();
    expect(store.aircraft.find((entry) => entry.id === "c172")?.phases[0].name).toBe(
      "Changed since",
    );
    expect(store.aircraft.some((entry) => entry.id === "mine")).toBe(false);
  });

  test.each([
    ["a .zip file that is none", file("not a zip", "backup.zip")],
    ["a ZIP cut short", file(zipSync({ "a.json": strToU8("{}") }).slice(0, 30), "a.json")],
  ])("refuses %s as a whole and keeps the text", async (_, chosen) => {
    const d = draft();
    d.text = "kept";
    await d.load([chosen]);
    expect([d.text, d.loaded, d.errors]).toEqual([
      "kept",
      undefined,
      ["This file is not a ZIP archive that can be read."],
    ]);
  });

  test("an archive of nothing usable imports nothing and says why", async () => {
    const before = library();
    const d = draft();
    await d.load([file(zipSync({ "readme.txt": strToU8("hi") }), "x.zip")]);
    expect(d.submit()).toBe("reported");
    expect(library()).toEqual(before);
    expect(d.report?.refused).toEqual([{ name: "readme.txt", refusal: { kind: "notJsonFile" } }]);
    expect(notice.shown).toBe(false);
  });
});

describe("checklist files", () => {
  const clist = [
    "# Made-up trainer",
    "sw_checklist:Trainer before start:Before start",
    "sw_item:Parking brake|SET:sim/cockpit2/controls/parking_brake_ratio:>0.5",
    "sw_itemvoid:--- LIMITS ---",
    "sw_item:Beacon|ON:sim/cockpit2/switches/beacon_on:+>0",
    "sw_continue",
  ].join("\r\n");

  test("one is loaded by its content, imported, selected, and what it said is reported", async () => {
    const d = draft();
    await d.load([file(clist, "trainer.cfg")]);
    expect([d.loaded?.archive, d.loaded?.fileNames, d.canImport]).toEqual([
      false,
      ["trainer.cfg"],
      true,
    ]);
    expect(d.submit()).toBe("reported");
    expect(store.selectedAircraft).toMatchObject({
      id: "trainer-before-start",
      variables: [
        { key: "parking_brake_ratio", xplane: "sim/cockpit2/controls/parking_brake_ratio" },
      ],
    });
    expect(d.report).toEqual({
      imported: 1,
      refused: [],
      rules: [],
      clists: [
        {
          file: "trainer.cfg",
          summary:
            "trainer.cfg: checklists: 1; items: 2, ticking themselves: 1; notes: 1. Passed over: sw_continue × 1.",
          lines: [
            {
              line: 5,
              message:
                "“+>” looks at the change since the item came up, which no rule can: the item is kept, to be ticked by hand",
            },
          ],
        },
      ],
    });
    expect([d.loaded, notice.shown]).toEqual([undefined, false]);
  });

  test("one pasted is read as a checklist file too", () => {
    const d = draft();
    d.text = clist;
    expect(d.submit()).toBe("reported");
    expect(store.selectedAircraft.name).toBe("Trainer before start");
    expect(d.report?.clists.map((entry) => entry.file)).toEqual(["Trainer before start"]);
  });

  test("replaces the pilot's edited profile only after the warning, with undo", async () => {
    const d = draft();
    await d.load([file(clist, "a.txt")]);
    d.submit();
    store.renamePhase("Mine");
    await d.load([file(clist, "a.txt")]);
    expect(d.submit()).toBe("stopped");
    expect(d.replaceWarning).toEqual(["Trainer before start"]);
    expect(store.selectedPhase.name).toBe("Mine");
    expect(d.submit()).toBe("reported");
    expect(store.selectedPhase.name).toBe("Trainer before start");
    expect(notice.text).toBe("“Trainer before start” replaced by the import.");
    notice.undo();
    expect(store.selectedPhase.name).toBe("Mine");
  });

  test("several files come in together, each read by its content, and are undone together", async () => {
    const before = library();
    const d = draft();
    await d.load([
      file(clist, "trainer_clist.txt"),
      file(JSON.stringify(profile("mine")), "mine.json"),
      file("just some notes", "notes.txt"),
      file("{", "broken.json"),
    ]);
    expect(d.loaded?.entries.map((entry) => [entry.name, entry.ok])).toEqual([
      ["trainer_clist.txt", true],
      ["mine.json", true],
      ["notes.txt", false],
      ["broken.json", false],
    ]);
    expect(d.submit()).toBe("reported");
    expect(d.report?.imported).toBe(2);
    expect(d.report?.refused).toEqual([
      { name: "notes.txt", refusal: { kind: "notRecognised" } },
      { name: "broken.json", refusal: { kind: "errors", errors: [importErrors.invalidJson] } },
    ]);
    expect(notice.text).toBe("Aircraft imported from the files: 2.");
    notice.undo();
    expect(library()).toEqual(before);
  });

  test("a file that is none of the three is refused with the reason, and the draft kept", async () => {
    const d = draft();
    d.text = "kept";
    await d.load([file("Checklist for the trainer\nsw_items are lines", "notes.txt")]);
    catalogue.setLanguage("fr");
    expect([d.text, d.loaded, d.errors]).toEqual([
      "kept",
      undefined,
      [
        "notes.txt : ni un fichier de check-lists (clist.txt), ni un profil JSON, ni une archive ZIP : aucune ligne ne commence par une directive comme sw_checklist ou sw_item",
      ],
    ]);
  });
});
