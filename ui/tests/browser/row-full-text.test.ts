import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { CDPSession, Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

// A phone used as a second screen: rows are held and tapped with a finger, on the page's clock.
let win: MainWindow;
let page: Page;
let cdp: CDPSession;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"), { width: 390, height: 844 }, true);
  page = win.page;
  cdp = await page.context().newCDPSession(page);
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

const long =
  "Throttle quadrant friction lock, mixture control and carburettor heat verified against the " +
  "placard on the lower panel before every start";

const checklist = {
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
            items: [
              { id: "long", label: long, action: "SET AND LOCKED" },
              { id: "short", label: "Beacon", action: "ON" },
            ],
          },
        ],
      },
    ],
    selectedAircraftId: "long",
  },
};

const row = (id: string) => page.locator(`[data-item="${id}"]`);
const ticked = async (id: string) => (await row(id).getAttribute("aria-pressed")) === "true";
const fullText = () => page.getByTestId("row-full-text");

async function centre(id: string) {
  const box = (await row(id).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Raw touch events, so that the finger stays down while the page's clock moves on.
const touch = (type: "touchStart" | "touchMove" | "touchEnd", at?: { x: number; y: number }) =>
  cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [at] : [] });

async function hold(id: string, ms: number, drift = 0) {
  const at = await centre(id);
  await touch("touchStart", at);
  if (drift) await touch("touchMove", { x: at.x, y: at.y + drift });
  await page.clock.runFor(ms);
  await touch("touchEnd");
}

async function start() {
  await win.startWith(checklist);
  await page.clock.install();
}

describe("holding a row on a touch screen", () => {
  it("shows a cut-off row's full text beside it without ticking it, until a tap anywhere", async () => {
    await start();
    expect(
      await row("long")
        .locator(".label")
        .evaluate((label) => label.scrollHeight > label.clientHeight),
    ).toBe(true);

    await hold("long", 500);
    await expect.poll(() => fullText().innerText()).toBe(`${long}\nSET AND LOCKED`);
    const [rowBox, textBox] = [
      (await row("long").boundingBox())!,
      (await fullText().boundingBox())!,
    ];
    // Beside the row, above or below it, without covering it.
    const gap = Math.max(
      textBox.y - (rowBox.y + rowBox.height),
      rowBox.y - (textBox.y + textBox.height),
    );
    expect(gap).toBeGreaterThanOrEqual(0);
    expect(gap).toBeLessThan(16);
    expect(await ticked("long")).toBe(false);

    // The tap that closes it reaches nothing beneath.
    await page.touchscreen.tap(...(Object.values(await centre("short")) as [number, number]));
    await expect.poll(() => fullText().count()).toBe(0);
    expect(await ticked("short")).toBe(false);
    expect(await ticked("long")).toBe(false);
  });

  it("closes the full text on Escape", async () => {
    await start();
    await hold("long", 500);
    await fullText().waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => fullText().count()).toBe(0);
    expect(await ticked("long")).toBe(false);
  });

  it.each([
    ["a tap on a cut-off row", "long", 0, 0],
    ["a press a moment short of the delay", "long", 499, 0],
    ["a row that is not cut off", "short", 500, 0],
  ])("ticks on %s as any tap does", async (_case, id, ms, drift) => {
    await start();
    await hold(id, ms, drift);
    await expect.poll(() => ticked(id)).toBe(true);
    expect(await fullText().count()).toBe(0);
  });

  it("shows nothing once the finger has moved away", async () => {
    await start();
    // Past the 10 px a long press allows, short of where the browser would take it as a scroll.
    await hold("long", 1000, 12);
    expect(await fullText().count()).toBe(0);
  });
});
