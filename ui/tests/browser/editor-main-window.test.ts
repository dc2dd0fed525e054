import { afterAll, afterEach, beforeAll, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { patiently } from "./editor-session";
import { openMainWindow, type MainWindow } from "./main-window";

// The editor and the import dialog inside the whole main view, where the sidebar and the
// aircraft selector read the same store.

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

const selector = () => page.getByTestId("aircraft-select").getByRole("button").first();

it("renames a built-in from the editor, and the sidebar and the selector follow at once", async () => {
  await win.startWith({});
  await page.getByTestId("sidebar").getByRole("button", { name: "Edit" }).click();
  const name = page
    .getByRole("complementary", { name: "Interactive editor" })
    .getByLabel("Aircraft name");
  await name.press("End");
  await name.pressSequentially(" Mk2");
  await expect.poll(() => selector().innerText(), patiently).toContain("Cessna 172 Mk2");
  await selector().click();
  const options = page.getByTestId("aircraft-select").getByRole("option");
  expect(await options.count()).toBe(11);
  expect(await options.first().innerText()).toContain("Cessna 172 Mk2");
  await expect
    .poll(() => win.stored("fdc:checklist"), patiently)
    .toMatchObject({ customAircraft: [{ id: "c172", name: "Cessna 172 Mk2" }] });
});

it("imports through the settings menu's dialog and selects the new aircraft", async () => {
  await win.startWith({});
  await page.getByTestId("settings-menu").getByRole("button").first().click();
  await page.getByRole("button", { name: "Import", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Import an aircraft" });
  await dialog.getByRole("textbox").fill('{"aircraft": "Élan 2", "phases": [{}]}');
  await dialog.getByRole("button", { name: "Import", exact: true }).click();
  expect(await dialog.count()).toBe(0);
  await expect.poll(() => selector().innerText(), patiently).toContain("Élan 2");
});

it("shows an imported profile whose phases and items repeat their ids", async () => {
  await win.startWith({});
  await page.getByTestId("settings-menu").getByRole("button").first().click();
  await page.getByRole("button", { name: "Import", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Import an aircraft" });
  const item = { id: "x", label: "Same", action: "ON" };
  const phase = { id: "p", name: "Twin", items: [item, item] };
  await dialog.getByRole("textbox").fill(JSON.stringify({ name: "Twins", phases: [phase, phase] }));
  await dialog.getByRole("button", { name: "Import", exact: true }).click();
  await expect.poll(() => selector().innerText(), patiently).toContain("Twins");
  await expect.poll(() => page.getByText("Same").count(), patiently).toBeGreaterThanOrEqual(2);
});
