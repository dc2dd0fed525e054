import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, type OpenPage } from "./chromium";
import type { UpdateHarness, UpdateScript } from "./pages/update-page";

let opened: OpenPage;
let page: Page;
const errors: string[] = [];

beforeAll(async () => {
  opened = await openPage(inject("pagesDir"), "update", { viewport: { width: 1280, height: 800 } });
  page = opened.page;
  page.on("pageerror", (error) => errors.push(error.message));
});

afterAll(() => opened?.close());

afterEach(() => {
  expect(errors).toEqual([]);
  errors.length = 0;
});

type HarnessWindow = Window & { harness: UpdateHarness; ready?: boolean };

const release = (
  manifest: Record<string, unknown> = {},
  date = "2025-03-07 9:05:00.0 +01:00:00",
) => ({
  version: "0.3.0",
  currentVersion: "0.2.2",
  date,
  notes: "Night-vision theme fixes.\nFaster X-Plane link.",
  manifest: { version: "0.3.0", ...manifest },
});

/** A fresh start of the application with the core flags and the fake updater scripted. */
async function start(script: UpdateScript) {
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => (window as unknown as HarnessWindow).ready === true);
  await page.evaluate((s) => (window as unknown as HarnessWindow).harness.start(s), script);
  await page.getByTestId("main-view").waitFor();
}

const coreLog = () =>
  page.evaluate(() => [...(window as unknown as HarnessWindow).harness.coreLog]);
const commands = async (name: string) =>
  (await coreLog()).filter((entry) => entry.startsWith(name));
const progress = (payload: unknown) =>
  page.evaluate((p) => (window as unknown as HarnessWindow).harness.updater.progress(p), payload);
const finishInstall = (error?: string) =>
  page.evaluate(
    (e) => (window as unknown as HarnessWindow).harness.updater.finishInstall(e),
    error,
  );

const banner = () => page.getByTestId("update-banner");
const settingsPanel = () => page.getByRole("dialog", { name: "Settings" });
async function openSettings() {
  await page.getByTestId("settings-menu").getByRole("button").first().click();
  await settingsPanel().waitFor();
}

describe("an available update", () => {
  it("is announced with its date and notes, checked with the pilot's channel and language", async () => {
    await start({ updatesEnabled: true, release: release() });
    await expect.poll(() => banner().getAttribute("data-status")).toBe("available");
    expect(await banner().getByText("Version 0.3.0 available").isVisible()).toBe(true);
    expect(await page.getByTestId("release-day").innerText()).toBe("March 7, 2025");
    expect(await commands("update_check")).toEqual([
      'update_check {"headers":{"X-Update-Channel":"stable","X-Update-Locale":"en"}}',
    ]);

    const notes = banner().getByRole("button", { name: "Notes" });
    expect(await notes.getAttribute("aria-expanded")).toBe("false");
    await notes.click();
    expect(await page.getByTestId("release-notes").innerText()).toBe(
      "Night-vision theme fixes.\nFaster X-Plane link.",
    );

    await banner().getByRole("button", { name: "Later" }).click();
    expect(await banner().count()).toBe(0);
    await openSettings();
    expect(await settingsPanel().getByText("Version 0.3.0 available").isVisible()).toBe(true);
    expect(await settingsPanel().getByRole("button", { name: "Install" }).isVisible()).toBe(true);
  });

  it.each([
    ["the boolean true", true, 0],
    ["the text true", "true", 1],
  ])("with mandatory as %s offers %s deferral button", async (_name, mandatory, laters) => {
    await start({ updatesEnabled: true, release: release({ mandatory }) });
    await banner().waitFor();
    expect(await banner().getByRole("button", { name: "Later" }).count()).toBe(laters);
  });

  it("shows no date when the date cannot be read", async () => {
    await start({ updatesEnabled: true, release: release({}, "sometime in spring") });
    await banner().getByText("Version 0.3.0 available").waitFor();
    expect(await page.getByTestId("release-day").count()).toBe(0);
  });
});

describe("installing", () => {
  it("shows 67% after 333 and 333 of 1000 bytes, then restarts", async () => {
    await start({ updatesEnabled: true, release: release(), holdInstall: true });
    await banner().getByRole("button", { name: "Install" }).click();
    await progress({ event: "Started", contentLength: 1000 });
    await progress({ event: "Progress", chunkLength: 333 });
    await progress({ event: "Progress", chunkLength: 333 });
    expect(await banner().getByText("Downloading").isVisible()).toBe(true);
    expect(await page.getByTestId("download-percent").innerText()).toBe("67%");
    const fill = page.getByTestId("download-bar").locator("div");
    expect(await fill.evaluate((element) => element.style.width)).toBe("67%");
    expect(await fill.evaluate((element) => getComputedStyle(element).animationName)).toBe("none");

    await progress({ event: "Finished" });
    await finishInstall();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as HarnessWindow).harness.restarts()))
      .toBe(1);
  });

  it("without an announced length shows a full pulsing bar and no percentage", async () => {
    await start({ updatesEnabled: true, release: release(), holdInstall: true });
    await banner().getByRole("button", { name: "Install" }).click();
    await progress({ event: "Started", contentLength: null });
    await progress({ event: "Progress", chunkLength: 4096 });
    const bar = page.getByTestId("download-bar");
    await expect
      .poll(() => bar.locator("div").evaluate((element) => element.style.width))
      .toBe("100%");
    expect(
      await bar.locator("div").evaluate((element) => getComputedStyle(element).animationName),
    ).toBe("pulse");
    expect(await bar.evaluate((element) => getComputedStyle(element).opacity)).toBe("0.5");
    expect(await page.getByTestId("download-percent").count()).toBe(0);
  });

  it("offers a retry that installs the same release again without a new check", async () => {
    await start({
      updatesEnabled: true,
      release: release({ mandatory: false }),
      installError: "signature refused",
    });
    await banner().getByRole("button", { name: "Install" }).click();
    await expect.poll(() => banner().getAttribute("data-status")).toBe("failed");
    expect(await banner().getByText("Update failed").isVisible()).toBe(true);
    expect(
      await banner()
        .getByText(
          "The download or installation could not complete. You can install the latest version manually.",
        )
        .isVisible(),
    ).toBe(true);
    expect(await banner().getByRole("button", { name: "Later" }).count()).toBe(0);
    expect(await commands("log")).toEqual([
      'log {"level":"error","message":"[update] installation impossible (0.3.0) : signature refused"}',
    ]);

    await banner().getByRole("button", { name: "Download manually" }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as HarnessWindow).harness.opened()))
      .toEqual(["https://updates.quilmora.test/api/update/quilmora/latest/linux-x86_64"]);

    await page.evaluate(
      () => ((window as unknown as HarnessWindow).harness.updater.installError = undefined),
    );
    await banner().getByRole("button", { name: "Try again" }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as HarnessWindow).harness.restarts()))
      .toBe(1);
    expect((await commands("update_")).map((entry) => entry.split(" ")[0])).toEqual([
      "update_check",
      "update_install",
      "update_manual_url",
      "update_install",
    ]);
  });
});

describe("the update section", () => {
  it("says when the application is up to date", async () => {
    await start({ updatesEnabled: true, release: null });
    await openSettings();
    const section = page.getByTestId("update-section");
    await section.getByText("You are up to date").waitFor();
    expect(await section.getByText("0.2.2").isVisible()).toBe(true);
    expect(await banner().count()).toBe(0);
  });

  it("says that a failed check failed, logs it and shows no banner", async () => {
    await start({ updatesEnabled: true, checkError: "the update server answered HTTP 500" });
    await openSettings();
    const section = page.getByTestId("update-section");
    await section.getByText("Could not check for updates").waitFor();
    expect(await section.getByText("You are up to date").count()).toBe(0);
    expect(await banner().count()).toBe(0);
    expect(await commands("log")).toEqual([
      'log {"level":"warn","message":"[updater] vérification impossible : the update server answered HTTP 500"}',
    ]);

    await page.evaluate(
      () => ((window as unknown as HarnessWindow).harness.updater.checkError = undefined),
    );
    await section.getByRole("button", { name: "Check now" }).click();
    await section.getByText("You are up to date").waitFor();
    expect(await commands("update_check")).toHaveLength(2);
  });

  it("is absent with updates disabled: the menu starts with import and export", async () => {
    await start({ updatesEnabled: false, release: release() });
    await openSettings();
    expect(await page.getByTestId("update-section").count()).toBe(0);
    // No rule is left above the first section where the update section would stand.
    expect(await settingsPanel().locator(":scope > hr:first-child").count()).toBe(0);
    const first = settingsPanel().locator(":scope > *").first();
    expect(await first.innerText()).toMatch(/^Checklists\s+Import\s+Export$/);
    expect(await commands("update_")).toEqual([]);
    expect(await banner().count()).toBe(0);
  });
});
