import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

// The notice in the main view, by keyboard and pointer; the page's clock is Playwright's, so its
// 10 s pass without waiting.

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

const handTicks = {
  "c172:before-start:preflight": { value: true, base: false },
  "c172:before-start:seats": { value: true, base: false },
};

async function startTicked() {
  await win.startWith({ "fdc:checklist": { manualChecks: handTicks } });
  await page.clock.install();
}

const uncheckAll = () => page.getByRole("button", { name: "Uncheck all", exact: true });
const noticeText = () => page.getByTestId("undo-text").innerText();
const storedTicks = async () =>
  ((await win.stored("fdc:checklist")) as { manualChecks: unknown }).manualChecks;
const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim());

describe("the undo notice", () => {
  it("is reached with Tab, stays while focused, and Enter on Undo gives the ticks back and the focus", async () => {
    await startTicked();
    await uncheckAll().focus();
    await page.keyboard.press("Enter");
    await expect.poll(storedTicks).toEqual({});
    expect(await noticeText()).toBe("Phase “Before Engine Start” unchecked.");

    for (let presses = 0; presses < 40 && (await focusedText()) !== "Undo"; presses++) {
      await page.keyboard.press("Tab");
    }
    expect(await focusedText()).toBe("Undo");
    await page.clock.runFor(30_000);
    await page.keyboard.press("Enter");

    await expect.poll(storedTicks).toEqual(handTicks);
    expect(await noticeText()).toBe("");
    expect(await focusedText()).toBe("Uncheck all");
  });

  it("Escape on the notice dismisses it, leaving the change, and gives the focus back", async () => {
    await startTicked();
    await uncheckAll().click();
    await page.getByTestId("undo-button").focus();
    await page.keyboard.press("Escape");
    expect(await noticeText()).toBe("");
    expect(await focusedText()).toBe("Uncheck all");
    expect(await storedTicks()).toEqual({});
  });

  it("goes 10 s after the action, or 10 s after the pointer leaves it", async () => {
    await startTicked();
    await uncheckAll().click();
    await page.mouse.move(0, 0);
    await page.clock.runFor(9_000);
    await page.getByTestId("undo-button").hover();
    await page.clock.runFor(20_000);
    expect(await noticeText()).not.toBe("");
    await page.mouse.move(0, 0);
    await page.clock.runFor(9_000);
    expect(await noticeText()).not.toBe("");
    await page.clock.runFor(1_000);
    expect(await noticeText()).toBe("");
    expect(await page.getByTestId("undo-button").count()).toBe(0);
  });

  it("sits above the footer, clear of it, at 400 px wide too", async () => {
    for (const width of [1280, 400]) {
      await page.setViewportSize({ width, height: 700 });
      await startTicked();
      // Narrow, the phase actions are in a menu.
      if (width < 500) await page.getByTestId("phase-actions").locator(":scope > button").click();
      await uncheckAll().click();
      const notice = (await page.getByTestId("undo-notice").boundingBox())!;
      const footer = (await page.locator("footer").boundingBox())!;
      expect(notice.y + notice.height).toBeLessThanOrEqual(footer.y);
      expect(notice.x).toBeGreaterThanOrEqual(0);
      expect(notice.x + notice.width).toBeLessThanOrEqual(width);
    }
    await page.setViewportSize({ width: 1280, height: 800 });
  });
});
