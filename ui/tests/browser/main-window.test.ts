import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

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

const text = (testId: string) => page.getByTestId(testId).innerText();
const box = async (testId: string) => (await page.getByTestId(testId).boundingBox())!;

describe("start-up and the simulator source", () => {
  it("sends the stored source once, after the subscriptions, and again on each choice", async () => {
    await win.startWith({ "fdc:settings": { simSource: "msfs", alwaysOnTop: false } });
    await expect.poll(() => win.coreLog()).toHaveLength(11);
    const log = await win.coreLog();
    expect(log).toContain('set_always_on_top {"value":false}');
    expect(log).toContain('set_dark_preference {"value":true}');
    expect(log.filter((entry) => entry.startsWith("watch_state"))).toHaveLength(1);
    expect(log.filter((entry) => entry.startsWith("watch_variables"))).toEqual([
      'watch_variables {"variables":[]}',
    ]);
    const simCalls = /^(listen|set_sim)/;
    expect(log.filter((entry) => simCalls.test(entry))).toEqual([
      "listen aircraft-state",
      "listen sim-status",
      "listen sim-connection",
      "listen variable-problem",
      "listen aircraft-identity",
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
      'set_sim_source {"source":"msfs"}',
    ]);

    await page.getByLabel("Simulator source").selectOption("xplane");
    await expect.poll(() => win.coreLog()).toHaveLength(12);
    expect((await win.coreLog())[11]).toBe('set_sim_source {"source":"xplane"}');
    await expect.poll(() => win.stored("fdc:settings")).toMatchObject({ simSource: "xplane" });
  });

  it("shows what the core reports in the chip and the footer, the demo as a demo", async () => {
    await win.startWith({});
    const dotGlow = () =>
      page
        .getByTestId("sim-chip")
        .locator(".dot")
        .evaluate((dot) => getComputedStyle(dot).boxShadow);
    expect(await text("sim-chip")).toBe("No sim");
    expect(await dotGlow()).toBe("none");
    expect(await text("telemetry")).toBe("TELEMETRY OFFLINE");

    await win.emit("sim-status", { source: "msfs", connected: false });
    expect(await text("sim-chip")).toBe("MSFS");
    expect(await dotGlow()).toBe("none");

    await win.emit("sim-status", { source: "mock", connected: true });
    expect(await text("sim-chip")).toBe("Demo data");
    expect(await dotGlow()).toBe("none");
    expect(await text("telemetry")).toBe("DEMO DATA");

    await win.emit("sim-status", { source: "xplane", connected: true });
    expect(await text("sim-chip")).toBe("X-Plane");
    expect(await dotGlow()).not.toBe("none");
    expect(await text("telemetry")).toBe("TELEMETRY CONNECTED");
    expect(await text("audio-state")).toBe("AUDIO : ONLINE");
    expect(await text("footer-aircraft")).toBe("AIRCRAFT : Cessna 172");
  });

  it("asks for the simulator on the first start only, and keeps the answer", async () => {
    await win.startWith({});
    const choice = page.getByTestId("sim-source-choice");
    expect(await choice.isVisible()).toBe(true);
    await page.getByTestId("sim-choice-xplane").click();
    expect(await choice.count()).toBe(0);
    await expect
      .poll(() => win.stored("fdc:settings"))
      .toMatchObject({ simSource: "xplane", simSourceChosen: true });
    await win.restart();
    expect(await page.getByTestId("source-select").inputValue()).toBe("xplane");
    expect(await choice.count()).toBe(0);

    // Settings kept from before the question count as answered.
    await win.startWith({ "fdc:settings": { simSource: "mock" } });
    expect(await choice.count()).toBe(0);
  });
});

describe("saving", () => {
  it("tells the pilot when a change could not be saved, until a later one is", async () => {
    await win.startWith({});
    const notice = page.getByTestId("save-notice");
    const storageFull = (full: boolean) =>
      page.evaluate((refuse) => {
        const original = Storage.prototype.setItem;
        const saved = window as unknown as { originalSetItem?: typeof original };
        saved.originalSetItem ??= original;
        Storage.prototype.setItem = refuse
          ? () => {
              throw new DOMException("full", "QuotaExceededError");
            }
          : saved.originalSetItem;
      }, full);
    expect(await notice.count()).toBe(0);

    await storageFull(true);
    await page.getByLabel("Simulator source").selectOption("xplane");
    await expect.poll(() => notice.count()).toBe(1);
    expect(await notice.innerText()).toBe(
      "Settings: your last change is not saved yet. Saving is tried again every few seconds, and once more when Quilmora closes.",
    );

    await storageFull(false);
    await page.getByLabel("Simulator source").selectOption("msfs");
    await expect.poll(() => notice.count()).toBe(0);
    await expect.poll(() => win.stored("fdc:settings")).toMatchObject({ simSource: "msfs" });
  });

  it("puts a damaged profile aside, names it and the copy, and keeps the good ones", async () => {
    const good = {
      schemaVersion: 1,
      id: "good",
      name: "Good",
      phases: [{ id: "p", name: "P", items: [{ id: "i", label: "L", action: "" }] }],
    };
    const damaged = { ...good, id: "bad", name: "Bad label" };
    damaged.phases = [{ id: "p", name: "P", items: [{ id: "i", label: 5 as never, action: "" }] }];
    await win.startWith({ "fdc:checklist": { customAircraft: [good, damaged] } });

    const notice = page.getByTestId("aside-notice");
    expect(await notice.innerText()).toBe(
      "Checklists: the aircraft “Bad label” is damaged or too large and was set aside. Copy kept at: localStorage: fdc:checklist.bad-1",
    );
    expect(await win.stored("fdc:checklist.bad-1")).toEqual(damaged);
    expect(await win.stored("fdc:checklist")).toMatchObject({ customAircraft: [good] });

    await notice.getByTitle("Dismiss").click();
    expect(await notice.count()).toBe(0);
    await win.restart();
    expect(await notice.count()).toBe(0);
  });
});

describe("layout", () => {
  it("keeps a hidden sidebar hidden after a restart, the checklist taking the whole width", async () => {
    await win.startWith({});
    await page.getByTestId("sidebar-toggle").click();
    await expect.poll(() => win.stored("fdc:settings")).toMatchObject({ sidebarOpen: false });
    await win.restart();
    expect(await page.getByTestId("sidebar").isVisible()).toBe(false);
    expect((await box("checklist-view")).width).toBe(1280);
  });

  it("stacks the checklist above the sidebar at 700 px and puts the sidebar left at 800 px", async () => {
    await win.startWith({});
    await page.setViewportSize({ width: 700, height: 800 });
    const [narrowList, narrowSide] = [await box("checklist-view"), await box("sidebar")];
    expect(narrowSide.y).toBeGreaterThanOrEqual(narrowList.y + narrowList.height);
    expect(narrowList.width).toBe(700);
    expect(await page.getByTestId("sim-chip").isVisible()).toBe(true);

    await page.setViewportSize({ width: 800, height: 800 });
    const [wideList, wideSide] = [await box("checklist-view"), await box("sidebar")];
    expect(wideSide).toMatchObject({ x: 0, width: 288 });
    expect(wideList.x).toBeGreaterThanOrEqual(288);
    expect(wideList.y).toBe(wideSide.y);
  });

  it("hides the chip and the footer's aircraft below 640 px and the brand below 480 px", async () => {
    await win.startWith({});
    await page.setViewportSize({ width: 600, height: 700 });
    expect(await page.getByTestId("sim-chip").isVisible()).toBe(false);
    expect(await page.getByTestId("footer-aircraft").isVisible()).toBe(false);
    expect(await page.getByRole("banner").getByText("Quilmora").isVisible()).toBe(true);
    await page.setViewportSize({ width: 400, height: 700 });
    expect(await page.getByRole("banner").getByText("Quilmora").isVisible()).toBe(false);
  });
});

describe("the aircraft selector", () => {
  const longHaul = {
    schemaVersion: 1,
    id: "long-haul",
    name: "Long Haul",
    icao: "A321",
    phases: [{ id: "cruise", name: "Cruise", items: [] }],
  };
  const selector = () => page.getByTestId("aircraft-select");
  const search = () => selector().getByRole("textbox");
  const entries = () => selector().getByRole("option").allInnerTexts();

  it("matches names and ICAO codes in any case, lists all for blanks, keeps the text on an outside click", async () => {
    await win.startWith({ "fdc:checklist": { customAircraft: [longHaul] } });
    await selector().getByRole("button").first().click();
    await search().fill("A32");
    expect((await entries()).map((entry) => entry.split("\n")[0])).toEqual([
      "Airbus A320neo",
      "Long Haul",
    ]);
    await search().fill("   ");
    expect(await entries()).toHaveLength(12);
    await search().fill("zzz");
    expect(await selector().innerText()).toContain("No aircraft.");

    await search().fill("long");
    await page.mouse.click(900, 700);
    expect(await search().count()).toBe(0);
    await selector().getByRole("button").first().click();
    expect(await search().inputValue()).toBe("long");

    await selector()
      .getByRole("option", { name: /Long Haul/ })
      .click();
    expect(await text("footer-aircraft")).toBe("AIRCRAFT : Long Haul");
    expect(await text("aircraft-details")).toMatch(/ICAO\s+A321\s+Ver\.\s+—\s+Author\s+—/);
    await selector().getByRole("button").first().click();
    expect(await search().inputValue()).toBe("");
  });

  it("creates a new aircraft and opens the editor", async () => {
    await win.startWith({});
    await selector().getByRole("button").first().click();
    await selector().getByRole("button", { name: "New aircraft" }).click();
    expect(await text("footer-aircraft")).toBe("AIRCRAFT : Nouvel avion");
    expect(await page.getByRole("complementary", { name: "Interactive editor" }).isVisible()).toBe(
      true,
    );
    expect(await search().count()).toBe(0);
  });
});

describe("without any aircraft", () => {
  it("offers to create or import one", async () => {
    await win.startWith({
      "fdc:checklist": {
        hiddenDefaults: [
          "c172",
          "c152",
          "pa28",
          "da40",
          "sr22",
          "be36",
          "c208",
          "tbm960",
          "be350",
          "b738",
          "a320",
        ],
      },
    });
    expect(await page.getByTestId("checklist-view").count()).toBe(0);
    await page.getByTestId("empty-state").getByRole("button", { name: "Import" }).click();
    expect(await page.getByRole("dialog", { name: "Import an aircraft" }).isVisible()).toBe(true);
  });
});
