import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { OpenPage } from "./chromium";
import { openEditorPage, patiently, startAfresh } from "./editor-session";
import type { EditorPageWindow } from "./pages/editor-page";

declare const quilmora: EditorPageWindow["quilmora"];

let opened: OpenPage;
let page: Page;

beforeAll(async () => {
  opened = await openEditorPage();
  page = opened.page;
});

afterAll(() => opened?.close());

beforeEach(async () => {
  await startAfresh(page);
  await page.evaluate(() => quilmora.ui.openImport());
});

const dialog = () => page.getByRole("dialog", { name: "Import an aircraft" });
const field = () => dialog().getByRole("textbox");
const importButton = () => dialog().getByRole("button", { name: "Import", exact: true });
const errors = () => dialog().getByRole("listitem").allTextContents();

async function importText(text: string) {
  await field().fill(text);
  await importButton().click();
}

describe("the import dialog", () => {
  it.each([
    ["text that is not JSON", "{ name: ", ["• JSON invalide : impossible de le lire."]],
    ["null", "null", ["• Le contenu doit être un objet avion."]],
    ["a number", "42", ["• Le contenu doit être un objet avion."]],
    ["a string", '"C172"', ["• Le contenu doit être un objet avion."]],
    [
      "an empty object",
      "{}",
      [
        "• Nom de l'avion manquant (champ « name » ou « aircraft »).",
        "• Aucune phase de vol (champ « phases » manquant ou vide).",
      ],
    ],
    [
      "an empty array",
      "[]",
      [
        "• Nom de l'avion manquant (champ « name » ou « aircraft »).",
        "• Aucune phase de vol (champ « phases » manquant ou vide).",
      ],
    ],
    [
      "a rule nested 100,000 deep",
      `{"name":"N","phases":[{"items":[{"autoCheck":${"[".repeat(100_000)}${"]".repeat(100_000)}}]}]}`,
      ["• An auto-validation rule is nested too deeply: at most 18 levels."],
    ],
    [
      "a phase of 201 items",
      JSON.stringify({ name: "N", phases: [{ items: Array(201).fill({}) }] }),
      ["• A phase has too many items: at most 200 per phase."],
    ],
  ])("lists the errors for %s and stays open with the text", async (_, text, expected) => {
    await importText("{}");
    await importText(text);
    expect(await errors()).toEqual(expected);
    expect(await field().inputValue()).toBe(text);
    expect(await page.evaluate(() => quilmora.checklist.customAircraft.length)).toBe(0);
  });

  it("imports the Élan 2 document, selects it at the end of the list and closes", async () => {
    await importText("{}");
    await importText('{"aircraft": "Élan 2", "phases": [{}]}');
    await expect.poll(() => dialog().count(), patiently).toBe(0);
    const imported = await page.evaluate(() => ({
      ids: quilmora.checklist.aircraft.map((profile) => profile.id),
      selected: quilmora.checklist.selectedAircraft,
      phaseId: quilmora.checklist.selectedPhaseId,
    }));
    expect(imported.ids).toHaveLength(12);
    expect(imported.ids.at(-1)).toBe("elan-2");
    expect(imported.selected).toEqual({
      schemaVersion: 1,
      id: "elan-2",
      name: "Élan 2",
      phases: [{ id: "phase-1", name: "Phase 1", items: [] }],
    });
    expect(imported.phaseId).toBe("phase-1");

    await page.evaluate(() => quilmora.ui.openImport());
    expect(await field().inputValue()).toBe("");
    expect(await errors()).toEqual([]);
  });

  it("keeps the import button disabled while the text is only white space", async () => {
    await expect.poll(() => importButton().isDisabled(), patiently).toBe(true);
    await field().fill(" \n\t\u00a0 ");
    expect(await importButton().isDisabled()).toBe(true);
    await field().fill(" x");
    expect(await importButton().isDisabled()).toBe(false);
  });

  it("loads a chosen file into the field, replacing the text and leaving the errors", async () => {
    const folder = await mkdtemp(join(tmpdir(), "quilmora-import-"));
    try {
      const file = join(folder, "mine.json");
      const text = '{"name": "Ça plane", "phases": [{"name": "Départ"}]}';
      await writeFile(file, text, "utf8");
      await importText("{}");
      const chooser = page.waitForEvent("filechooser");
      await dialog().getByText("Load a file…").click();
      await (await chooser).setFiles(file);
      await expect.poll(() => field().inputValue(), patiently).toBe(text);
      expect(await errors()).toHaveLength(2);
      expect(await page.evaluate(() => quilmora.checklist.customAircraft.length)).toBe(0);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });

  it("offers every file in the chooser, several at once: the content tells what each is", async () => {
    const chooser = dialog().locator("input[type=file]");
    expect([await chooser.getAttribute("accept"), await chooser.getAttribute("multiple")]).toEqual([
      null,
      "",
    ]);
  });

  it("imports a checklist file beside a file it refuses, and shows what it read", async () => {
    const folder = await mkdtemp(join(tmpdir(), "quilmora-import-"));
    try {
      const clist = join(folder, "Trainer_clist.txt");
      const notes = join(folder, "notes.txt");
      await writeFile(
        clist,
        "\ufeffsw_checklist:Trainer\r\nsw_item:Parking brake|SET:sim/cockpit2/controls/parking_brake_ratio:>0.5\r\nsw_itemvoid:--- LIMITS ---\r\nsw_item:Mixture|RICH:sim/a:10:20\r\n",
        "utf8",
      );
      await writeFile(notes, "nothing to import", "utf8");
      const chooser = page.waitForEvent("filechooser");
      await dialog().getByText("Load a file…").click();
      await (await chooser).setFiles([clist, notes]);
      await expect
        .poll(() => dialog().getByTestId("import-files").textContent(), patiently)
        .toContain("Trainer_clist.txt, notes.txt: 1 aircraft to import");
      await importButton().click();
      const report = dialog().getByTestId("import-report");
      await expect.poll(() => report.textContent(), patiently).toContain("Aircraft imported: 1.");
      const read = dialog().getByTestId("import-clist-report").getByRole("listitem");
      expect(await read.allTextContents()).toEqual([
        "Trainer_clist.txt: checklists: 1; items: 2, ticking themselves: 1; notes: 1.",
        "• Line 4: “a:b” (first past a, then b) has no rule to match: the item is kept, to be ticked by hand",
      ]);
      expect(await dialog().getByTestId("import-refused").textContent()).toContain(
        "notes.txt: neither a checklist file (clist.txt), a JSON profile nor a ZIP archive",
      );
      // Several files come in as a backup does, beside the selection.
      const imported = await page.evaluate(() =>
        quilmora.checklist.customAircraft.find((profile) => profile.id === "trainer")!,
      );
      expect([imported.id, imported.variables, imported.phases[0].items[0].autoCheck]).toEqual([
        "trainer",
        [{ key: "parking_brake_ratio", xplane: "sim/cockpit2/controls/parking_brake_ratio" }],
        { variable: "parking_brake_ratio", op: "gt", value: 0.5 },
      ]);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });

  it("closes on the backdrop and the close button, not on the panel, and forgets the draft", async () => {
    await importText("{}");
    await dialog().click({ position: { x: 5, y: 5 } });
    expect(await dialog().count()).toBe(1);
    await page.mouse.click(3, 3);
    expect(await dialog().count()).toBe(0);

    await page.evaluate(() => quilmora.ui.openImport());
    expect([await field().inputValue(), await errors()]).toEqual(["", []]);
    await dialog().getByRole("button", { name: "Close" }).click();
    expect(await page.evaluate(() => quilmora.ui.importOpen)).toBe(false);
  });
});
