import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

// Docked beside the simulator, the window keeps its room for the rows: a one-row header, a thin
// progress line and the phase actions in a menu.

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"), { width: 380, height: 600 });
  page = win.page;
});

afterAll(() => win?.close());

afterEach(async () => {
  expect(win.errors).toEqual([]);
  await page.setViewportSize({ width: 380, height: 600 });
});

const handTicks = {
  "c172:before-start:preflight": { value: true, base: false },
  "c172:before-start:seats": { value: true, base: false },
};

async function start() {
  await win.startWith({
    "fdc:checklist": { manualChecks: handTicks },
    "fdc:settings": { simSourceChosen: true },
  });
  await win.emit("sim-status", { source: "mock", connected: true });
}

type Box = { top: number; bottom: number; left: number; right: number };

/** The rows wholly in sight: inside the window, above the phase navigation and the notices. */
const rowsInSight = () =>
  page.evaluate(() => {
    const dock = document.querySelector(".dock")!.getBoundingClientRect();
    const scroller = document.querySelector('[data-testid="checklist-view"]')!.parentElement!;
    const top = Math.max(0, scroller.parentElement!.getBoundingClientRect().top);
    return [...document.querySelectorAll('[data-testid="checklist-row"]')].filter((row) => {
      const box = row.getBoundingClientRect();
      return box.top >= top && box.bottom <= dock.top;
    }).length;
  });

const boxOf = (selector: string) =>
  page.locator(selector).evaluate((element): Box => {
    const { top, bottom, left, right } = element.getBoundingClientRect();
    return { top, bottom, left, right };
  });

const overlap = (a: Box, b: Box) =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

const phaseActions = () => page.getByTestId("phase-actions").locator(":scope > button");

describe.each([
  [380, 600],
  [420, 900],
  [1280, 650],
])("at %i × %i", (width, height) => {
  it("shows a one-row header, a thin progress line and four rows at least", async () => {
    await page.setViewportSize({ width, height });
    await start();
    const header = await boxOf("header");
    expect(header.bottom - header.top).toBeLessThan(56);
    expect(
      await page.getByTestId("progress-box").evaluate((box) => box.getBoundingClientRect().height),
    ).toBeLessThan(32);
    expect(await page.getByTestId("aircraft-progress").count()).toBe(0);
    expect(await rowsInSight()).toBeGreaterThanOrEqual(4);
  });
});

describe("the compact layout", () => {
  it("keeps the phase actions in a menu, and Uncheck all there offers Undo across the window", async () => {
    await start();
    expect(await page.getByRole("button", { name: "Uncheck all", exact: true }).count()).toBe(0);
    await phaseActions().click();
    await page.getByRole("button", { name: "Uncheck all", exact: true }).click();
    expect(await page.getByRole("button", { name: "Uncheck all", exact: true }).count()).toBe(0);
    await expect
      .poll(() => page.getByTestId("undo-text").innerText())
      .toBe("Phase “Before Engine Start” unchecked.");

    const notice = await boxOf('[data-testid="undo-notice"]');
    const navigation = await boxOf("nav.navigation");
    expect(overlap(notice, navigation)).toBe(false);
    expect([notice.left, notice.right]).toEqual([0, 380]);
    // The text wraps between words: each of its words stays on one line.
    const brokenWords = await page.getByTestId("undo-text").evaluate((text) => {
      const range = document.createRange();
      const words: string[] = [];
      const node = text.firstChild!;
      for (const match of node.textContent!.matchAll(/\S+/g)) {
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        if (range.getClientRects().length > 1) words.push(match[0]);
      }
      return words;
    });
    expect(brokenWords).toEqual([]);

    await phaseActions().click();
    await page.getByRole("button", { name: "Check all", exact: true }).click();
    await expect.poll(() => page.getByTestId("phase-progress").innerText()).toBe("6 / 6 (100%)");
  });

  it("keeps the copilot switch on the progress line, and the themes in a menu", async () => {
    await start();
    const copilot = page.getByTestId("copilot-check");
    expect(await copilot.getAttribute("aria-label")).toBe("Copilot mode");
    await copilot.click();
    await expect.poll(() => win.stored("fdc:settings")).toMatchObject({ copilotEnabled: false });

    await page.getByTestId("theme-menu").locator(":scope > button").click();
    await page.getByRole("button", { name: "Theme Day" }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("day");
  });

  it("is left at 1280 × 800, where the actions sit side by side", async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await start();
    expect(await page.getByTestId("phase-actions").count()).toBe(0);
    expect(await page.getByRole("button", { name: "Check all", exact: true }).isVisible()).toBe(
      true,
    );
    expect(await page.getByTestId("aircraft-progress").isVisible()).toBe(true);
  });
});
