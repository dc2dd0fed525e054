import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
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
  await page.evaluate(() => quilmora.ui.openExport());
});

const dialog = () => page.getByRole("dialog", { name: "Export" });
const caption = () =>
  dialog()
    .getByText(/^Current aircraft — /)
    .textContent();
const button = (name: string) => dialog().getByRole("button", { name, exact: true });
const hint = () =>
  dialog()
    .getByText(/^A ZIP archive/)
    .textContent();

/** Starts a download with the click and answers the saved file's name and bytes. */
async function download(click: () => Promise<void>) {
  const started = page.waitForEvent("download");
  await click();
  const file = await started;
  return { name: file.suggestedFilename(), bytes: await readFile((await file.path())!) };
}

/** The archive's entries as python3's zipfile reads them: name and JSON content. */
async function zipEntries(bytes: Buffer): Promise<[string, { id: string; name: string }][]> {
  const script = [
    "import io, json, sys, zipfile",
    "archive = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))",
    "assert archive.testzip() is None",
    "print(json.dumps([[i.filename, json.loads(archive.read(i).decode('utf-8'))]",
    "  for i in archive.infolist()]))",
  ].join("\n");
  return JSON.parse(execFileSync("python3", ["-c", script], { input: bytes }).toString());
}

describe("the export dialog", () => {
  it("archives the eleven built-in profiles in library order", async () => {
    expect(await hint()).toBe("A ZIP archive with one JSON file per aircraft (11).");
    const { name, bytes } = await download(() => button("Download all aircraft (.zip)").click());
    expect(name).toBe("quilmora-avions.zip");
    const entries = await zipEntries(bytes);
    expect(entries.map(([file]) => file)).toEqual([
      "c172.json",
      "c152.json",
      "pa28.json",
      "da40.json",
      "sr22.json",
      "be36.json",
      "c208.json",
      "tbm960.json",
      "be350.json",
      "b738.json",
      "a320.json",
    ]);
    expect(entries.every(([file, profile]) => file === `${profile.id}.json`)).toBe(true);
  });

  it("archives an edited copy at its built-in's place and leaves a deleted one out", async () => {
    await page.evaluate(() => {
      quilmora.checklist.updateIdentity({ name: "My Skyhawk" });
      quilmora.checklist.deleteAircraft("b738");
    });
    await expect.poll(hint, patiently).toBe("A ZIP archive with one JSON file per aircraft (10).");
    const { bytes } = await download(() => button("Download all aircraft (.zip)").click());
    const entries = await zipEntries(bytes);
    expect(entries).toHaveLength(10);
    expect(entries[0]).toEqual(["c172.json", expect.objectContaining({ name: "My Skyhawk" })]);
    expect(entries.map(([file]) => file)).not.toContain("b738.json");
  });

  it("downloads the selected profile as its id and .json, the text shown, without a BOM", async () => {
    const shown = await dialog().getByRole("textbox").inputValue();
    const { name, bytes } = await download(() => button("Download").click());
    expect(name).toBe("c172.json");
    expect(bytes[0]).toBe("{".charCodeAt(0));
    expect(bytes.toString("utf8")).toBe(shown);
    expect(JSON.parse(shown)).toMatchObject({ schemaVersion: 1, id: "c172" });
  });

  it("follows the selected aircraft and its edits while open", async () => {
    await expect.poll(caption, patiently).toContain("— Cessna 172");
    await page.evaluate(() => {
      quilmora.checklist.selectAircraft("a320");
      quilmora.checklist.updateIdentity({ author: "Équipe" });
    });
    await expect.poll(caption, patiently).toBe("Current aircraft — Airbus A320neo");
    const text = await dialog().getByRole("textbox").inputValue();
    expect(JSON.parse(text)).toMatchObject({ id: "a320", author: "Équipe" });
    expect(text).toContain('"author": "Équipe"');
  });

  it("reads Copied! for 1.5 s after a copy, and stays silent when the clipboard refuses", async () => {
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    const shown = await dialog().getByRole("textbox").inputValue();
    await button("Copy").click();
    await expect.poll(() => button("Copied!").count(), patiently).toBe(1);
    expect(await page.evaluate(() => window.clipboardRecord.texts)).toEqual([shown]);
    await page.clock.runFor(1499);
    expect(await button("Copied!").count()).toBe(1);
    await page.clock.runFor(1);
    expect(await button("Copy").count()).toBe(1);

    await page.evaluate(() => (window.clipboardRecord.refuse = true));
    await button("Copy").click();
    await page.clock.runFor(100);
    expect(await button("Copy").count()).toBe(1);
    await page.clock.resume();
  });

  it("keeps the panel within 85 % of the window's height, its body scrolling", async () => {
    await page.setViewportSize({ width: 800, height: 400 });
    const box = (await dialog().boundingBox())!;
    expect(box.height).toBeLessThanOrEqual(340);
    const scrolls = await dialog()
      .locator(":scope > div")
      .evaluate((body) => body.scrollHeight > body.clientHeight);
    expect(scrolls).toBe(true);
    await page.setViewportSize({ width: 1280, height: 720 });
  });
});
