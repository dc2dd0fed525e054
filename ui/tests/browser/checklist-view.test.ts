import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

// c172 "Before Engine Start": preflight, seats, fuel-selector, avionics-off, battery (rule
// battery.master), beacon (rule lights.beacon); then "Before Takeoff" and "After Landing"
// (flaps-up, landing-light, transponder).

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(async () => {
  expect(win.errors).toEqual([]);
  await page.setViewportSize({ width: 1280, height: 800 });
});

const ticked = (...ids: string[]) =>
  Object.fromEntries(ids.map((id) => [`c172:before-start:${id}`, { value: true, base: false }]));

async function startOn(checklist: Record<string, unknown>, settings: Record<string, unknown> = {}) {
  await win.startWith({ "fdc:checklist": checklist, "fdc:settings": settings });
  await win.emit("sim-status", { source: "mock", connected: true });
  await win.takeCues();
}

const row = (id: string) => page.locator(`[data-item="${id}"]`);
const isTicked = async (id: string) => (await row(id).getAttribute("aria-pressed")) === "true";
const badges = () =>
  page
    .getByTestId("checklist-row")
    .evaluateAll((rows) =>
      rows.map((element) => element.querySelector(".badge")?.textContent ?? ""),
    );
const cursorRow = () =>
  page
    .getByTestId("cursor-bar")
    .evaluate((bar) => bar.closest("[data-item]")!.getAttribute("data-item"));

describe("ticks and cues", () => {
  it("shows AUTO on a rule-ticked item and unticks it silently by a click", async () => {
    await startOn({});
    await win.emit("aircraft-state", { "battery.master": true });
    expect(await win.takeCues()).toEqual(["sound", "say Check"]);
    expect(await isTicked("battery")).toBe(true);
    expect(await badges()).toEqual(["", "", "", "", "AUTO", ""]);

    await row("battery").click();
    expect(await isTicked("battery")).toBe(false);
    expect(await badges()).toEqual(["", "", "", "", "HELD", ""]);
    expect(await win.takeCues()).toEqual([]);
  });

  it.each(["night", "day", "nvg"])(
    "tells apart in the %s theme the simulator's tick, the pilot's, and the pilot's held against the simulator",
    async (theme) => {
      await win.startWith({
        "fdc:checklist": { manualChecks: ticked("preflight") },
        "fdc:theme": { theme },
      });
      await win.emit("sim-status", { source: "mock", connected: true });
      await win.emit("aircraft-state", { "battery.master": true, "lights.beacon": false });
      await row("beacon").click();
      const shown = await page.locator("[data-source]").evaluateAll((rows) =>
        rows.map((element) => {
          const box = getComputedStyle(element.querySelector(".box")!);
          const tag = element.querySelector("[data-testid=tick-source]");
          return {
            source: (element as HTMLElement).dataset.source,
            label: tag?.getAttribute("aria-label"),
            icon: tag?.querySelector("svg")?.getAttribute("class"),
            box: [box.borderRadius, box.borderStyle, box.backgroundColor].join(" "),
          };
        }),
      );
      expect(shown.map(({ source, label }) => [source, label])).toEqual([
        ["hand", "Ticked by hand"],
        ["none", undefined],
        ["none", undefined],
        ["none", undefined],
        ["sim", "Ticked by the simulator"],
        ["held", "Ticked by hand, though the simulator says otherwise"],
      ]);
      const [hand, sim, held] = [0, 4, 5].map((index) => shown[index]);
      expect(new Set([hand.icon, sim.icon, held.icon]).size).toBe(3);
      expect(new Set([hand.box, sim.box, held.box]).size).toBe(3);
    },
  );

  it("ticking the last item plays the check sound, says Check, then chimes", async () => {
    await startOn({
      manualChecks: ticked("preflight", "seats", "fuel-selector", "avionics-off", "battery"),
    });
    await row("beacon").click();
    expect(await win.takeCues()).toEqual(["sound", "say Check", "chime"]);
    expect(await page.getByTestId("phase-progress").innerText()).toBe("6 / 6 (100%)");
  });

  it("check all chimes once; uncheck all sounds each item whose rule still holds", async () => {
    await startOn({});
    await win.emit("aircraft-state", { "battery.master": true, "lights.beacon": true });
    expect(await win.takeCues()).toEqual(["sound", "say Check", "sound", "say Check"]);

    await page.getByRole("button", { name: "Check all", exact: true }).click();
    expect(await win.takeCues()).toEqual(["chime"]);
    await page.getByRole("button", { name: "Uncheck all", exact: true }).click();
    expect(await win.takeCues()).toEqual(["sound", "say Check", "sound", "say Check"]);
    expect(await badges()).toEqual(["", "", "", "", "AUTO", "AUTO"]);
  });

  it("arriving on a phase whose items are already auto-ticked sounds nothing", async () => {
    await startOn({});
    await win.emit("aircraft-state", {
      "avionics.master": true,
      "engine.running": true,
      parkingBrake: true,
    });
    await page
      .getByTestId("sidebar")
      .getByRole("button", { name: /Before Takeoff/ })
      .click();
    expect(await badges()).toEqual(["AUTO", "", "AUTO", "", "", "AUTO"]);
    expect(await win.takeCues()).toEqual([]);
  });
});

describe("copilot mode", () => {
  it("Space ticks under the cursor and moves to the next unticked row, or stays on the last", async () => {
    await startOn({
      selectedPhaseId: "after-landing",
      manualChecks: { "c172:after-landing:landing-light": { value: true, base: false } },
    });
    expect(await cursorRow()).toBe("flaps-up");
    await page.keyboard.press("Space");
    expect([await isTicked("flaps-up"), await cursorRow()]).toEqual([true, "transponder"]);
    await page.keyboard.press("Space");
    expect([await isTicked("transponder"), await cursorRow()]).toEqual([true, "transponder"]);
    expect(await win.takeCues()).toEqual(["sound", "say Check", "sound", "say Check", "chime"]);
  });

  it("arrows move the cursor within the rows and the phase within the aircraft", async () => {
    await startOn({});
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowLeft");
    expect([await cursorRow(), await page.getByTestId("phase-position").innerText()]).toEqual([
      "preflight",
      "Phase 1 / 3",
    ]);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    expect(await cursorRow()).toBe("fuel-selector");
    await page.keyboard.press("ArrowRight");
    expect(await page.getByTestId("phase-position").innerText()).toBe("Phase 2 / 3");
    expect(await cursorRow()).toBe("avionics");
  });

  it("scrolls the cursor's row into view", async () => {
    await page.setViewportSize({ width: 1280, height: 420 });
    await startOn({});
    expect(await row("beacon").evaluate(isWhollyInView)).toBe(false);
    for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
    expect(await cursorRow()).toBe("beacon");
    await expect.poll(() => row("beacon").evaluate(isWhollyInView)).toBe(true);
  });

  it("without copilot mode shows NEXT on the first unticked displayed row", async () => {
    await startOn({ manualChecks: ticked("preflight") }, { copilotEnabled: false });
    expect(await badges()).toEqual(["", "NEXT", "", "", "", ""]);
    expect(await page.getByTestId("cursor-bar").count()).toBe(0);
  });
});

describe("notes", () => {
  const noted = {
    schemaVersion: 1,
    id: "noted",
    name: "Noted",
    phases: [
      {
        id: "p",
        name: "P",
        items: [
          { id: "heading", label: "--- BEFORE START ---", action: "", kind: "note" },
          { id: "a", label: "Battery", action: "ON" },
          { id: "limits", label: "Limits", action: "MAX 250", kind: "note" },
          { id: "b", label: "Beacon", action: "ON" },
        ],
      },
    ],
  };

  it("shows them in place, unnumbered and not pressable, and the cursor and progress pass over them", async () => {
    await startOn({ selectedAircraftId: "noted", selectedPhaseId: "p", customAircraft: [noted] });
    expect(await page.getByTestId("checklist-note").allInnerTexts()).toEqual([
      "--- BEFORE START ---",
      "Limits\nMAX 250",
    ]);
    expect(await page.locator("[data-item=limits] button").count()).toBe(0);
    const rows = await page.getByTestId("checklist-row").allInnerTexts();
    expect(rows.map((text) => text.split("\n").slice(0, 2))).toEqual([
      ["01", "Battery"],
      ["02", "Beacon"],
    ]);
    expect(await cursorRow()).toBe("a");
    await page.keyboard.press("Space");
    expect(await cursorRow()).toBe("b");
    await page.getByRole("button", { name: "Check all", exact: true }).click();
    expect(await page.getByTestId("phase-progress").innerText()).toBe("2 / 2 (100%)");
    expect(await page.getByTestId("phase-complete").count()).toBe(1);
  });
});

describe("filter and focus", () => {
  it("numbers the filtered rows from 01 while the progress counts the whole phase", async () => {
    await startOn({ manualChecks: ticked("preflight", "battery") });
    await page.getByTestId("filter").fill("master");
    const rows = await page.getByTestId("checklist-row").allInnerTexts();
    expect(rows.map((text) => text.split("\n").slice(0, 2))).toEqual([
      ["01", "Avionics Master"],
      ["02", "Battery Master"],
    ]);
    expect(await page.getByTestId("phase-progress").innerText()).toBe("2 / 6 (33%)");
    await page.getByRole("button", { name: "Clear filter" }).click();
    expect(await page.getByTestId("checklist-row").count()).toBe(6);
  });

  it("tells a phase with no items from a filter that matches none", async () => {
    const sparse = {
      schemaVersion: 1,
      id: "sparse",
      name: "Sparse",
      phases: [
        { id: "p", name: "P", items: [{ id: "a", label: "Battery", action: "ON" }] },
        { id: "empty", name: "Empty", items: [] },
      ],
    };
    await startOn({ selectedAircraftId: "sparse", selectedPhaseId: "p", customAircraft: [sparse] });
    await page.getByTestId("filter").fill("zzz");
    expect(await page.getByTestId("no-items").innerText()).toBe("No item matches the filter.");
    await page.getByTestId("next-phase").click();
    await page.getByTestId("filter").fill("");
    expect(await page.getByTestId("no-items").innerText()).toBe("This phase has no items.");
    await page.getByTestId("filter").fill("zzz");
    expect(await page.getByTestId("no-items").innerText()).toBe("This phase has no items.");
  });

  it("gives the aircraft search the keyboard on every opening, and keeps its spaces", async () => {
    await startOn({});
    const picker = page.getByTestId("aircraft-select").locator("button.current");
    const search = page.getByTestId("aircraft-search");
    for (const opening of [1, 2]) {
      await picker.click();
      await expect
        .poll(() => search.evaluate((field) => field === document.activeElement))
        .toBe(true);
      await page.keyboard.type("king air");
      expect(await search.inputValue()).toBe("king air".repeat(opening));
      await page.keyboard.press("Escape");
    }
    expect(await isTicked("preflight")).toBe(false);
    expect(await win.takeCues()).toEqual([]);
  });

  it("leaves Space and the arrows to the filter field and to a focused check box", async () => {
    await startOn({});
    const filter = page.getByTestId("filter");
    await filter.fill("a");
    await filter.press("Space");
    await filter.press("ArrowLeft");
    await filter.press("b");
    expect(await filter.inputValue()).toBe("ab ");
    expect(await page.getByTestId("phase-position").innerText()).toBe("Phase 1 / 3");
    await filter.fill("");

    const copilot = page.getByTestId("copilot-check");
    await copilot.click();
    expect(await copilot.isChecked()).toBe(false);
    await page.keyboard.press("Space");
    expect(await copilot.isChecked()).toBe(true);
    expect(await isTicked("preflight")).toBe(false);
    await expect.poll(() => win.stored("fdc:settings")).toMatchObject({ copilotEnabled: true });
  });
});

function isWhollyInView(element: Element): boolean {
  const rect = element.getBoundingClientRect();
  let parent = element.parentElement;
  while (parent && parent.scrollHeight <= parent.clientHeight) parent = parent.parentElement;
  const frame = (parent ?? document.documentElement).getBoundingClientRect();
  return rect.top >= frame.top && rect.bottom <= frame.bottom;
}
