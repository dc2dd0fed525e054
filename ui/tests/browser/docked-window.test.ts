import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"), { width: 420, height: 700 });
  page = win.page;
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

// The row texts of the shown phase that are wider or taller than their box.
const cutTexts = () =>
  page.evaluate(() =>
    [...document.querySelectorAll('[data-testid="checklist-row"]')].flatMap((row) =>
      [...row.querySelectorAll<HTMLElement>(".number, .label, .action, .badge")]
        .filter(
          (part) => part.scrollWidth > part.clientWidth || part.scrollHeight > part.clientHeight,
        )
        .map((part) => `${(row as HTMLElement).dataset.item} ${part.className}`),
    ),
  );

const inSight = (testId: string) =>
  page.getByTestId(testId).evaluate((element) => {
    const box = element.getBoundingClientRect();
    const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return (
      box.width > 0 && box.right <= innerWidth && box.bottom <= innerHeight && element.contains(top)
    );
  });

describe("docked beside the simulator, 420 px wide", () => {
  it("keeps the source selector and the phase navigation in sight, and wraps what it cannot fit", async () => {
    const long = "Throttle quadrant friction lock and mixture control verified";
    await win.startWith({
      "fdc:checklist": {
        customAircraft: [
          {
            schemaVersion: 1,
            id: "long",
            name: "Long labels",
            phases: [
              {
                id: "p",
                name: "Before start",
                items: Array.from({ length: 14 }, (_, i) => ({
                  id: `i${i}`,
                  label: i === 0 ? long : `Item ${i}`,
                  action: i === 0 ? "SET FULL RICH AND LOCKED" : "ON",
                })),
              },
              { id: "q", name: "Taxi", items: [] },
            ],
          },
        ],
        selectedAircraftId: "long",
      },
    });
    expect(await inSight("source-select")).toBe(true);
    expect(await inSight("next-phase")).toBe(true);
    expect(await cutTexts()).toEqual([]);
    const [label, action] = await Promise.all(
      [".label", ".action"].map(
        async (part) => (await page.locator('[data-item="i0"]').locator(part).boundingBox())!,
      ),
    );
    expect(action.y).toBeGreaterThanOrEqual(label.y + label.height);
    expect(await page.locator('[data-item="i0"]').getAttribute("title")).toBe(
      `${long} — SET FULL RICH AND LOCKED`,
    );
  });

  it("shows a completed phase and highlights the way on", async () => {
    await win.startWith({});
    expect(await page.getByTestId("phase-complete").count()).toBe(0);
    await page.getByTestId("phase-actions").locator(":scope > button").click();
    await page.getByRole("button", { name: "Check all", exact: true }).click();
    expect(await page.getByTestId("phase-complete").innerText()).toBe("Phase complete");
    expect(await page.getByTestId("next-phase").getAttribute("class")).toContain("ready");
  });
});

describe("native controls", () => {
  it.each([
    ["night", "dark"],
    ["day", "light"],
    ["nvg", "dark"],
  ])("follow the %s theme's colour scheme", async (theme, scheme) => {
    await win.startWith({ "fdc:theme": { theme } });
    expect(await page.evaluate(() => getComputedStyle(document.body).colorScheme)).toBe(scheme);
  });
});
