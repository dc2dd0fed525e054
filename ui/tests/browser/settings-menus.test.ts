import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

const menuButton = (testId: string) => page.getByTestId(testId).getByRole("button").first();
const panel = (name: string) => page.getByRole("dialog", { name });
const appOpacity = () =>
  page.getByTestId("main-view").evaluate((view) => getComputedStyle(view).opacity);

/** Presses the slider's thumb, drags it to one end, runs `whileHeld`, then releases it. */
async function dragSlider(slider: Locator, end: "left" | "right", whileHeld = async () => {}) {
  const { x, y, width, height } = (await slider.boundingBox())!;
  const value = Number(await slider.inputValue());
  const [min, max] = [
    Number(await slider.getAttribute("min")),
    Number(await slider.getAttribute("max")),
  ];
  await page.mouse.move(x + 6 + ((value - min) / (max - min)) * (width - 12), y + height / 2);
  await page.mouse.down();
  await page.mouse.move(end === "left" ? x - 20 : x + width + 20, y + height / 2, { steps: 5 });
  await whileHeld();
  await page.mouse.up();
}

describe("the audio menu", () => {
  it("previews the volume on release only with sounds on, and a chosen sound always", async () => {
    await win.startWith({ "fdc:settings": { soundEnabled: false, voiceEnabled: false } });
    const button = menuButton("audio-menu");
    expect(await button.evaluate((element) => getComputedStyle(element).opacity)).toBe("0.4");
    await button.click();
    const volume = panel("Audio settings").getByRole("slider", { name: "Volume" });

    await dragSlider(volume, "left");
    expect(await win.takeCues()).toEqual([]);
    await panel("Audio settings").getByRole("button", { name: "Beep" }).click();
    expect(await win.takeCues()).toEqual(["sound beep"]);

    await panel("Audio settings").getByRole("checkbox", { name: "Sounds" }).check();
    await dragSlider(volume, "right");
    expect(await win.takeCues()).toEqual(["sound"]);
    await expect
      .poll(() => win.stored("fdc:settings"))
      .toMatchObject({ soundEnabled: true, volume: 1, checkSound: "beep" });
    // The button fades back in: read it once the fade has run.
    await expect
      .poll(() => button.evaluate((element) => getComputedStyle(element).opacity))
      .toBe("1");
  });

  it("keeps one menu open at a time: a click elsewhere only closes the open one", async () => {
    await win.startWith({});
    await menuButton("audio-menu").click();
    await menuButton("settings-menu").click({ force: true });
    expect(await page.getByRole("dialog").count()).toBe(0);
    await menuButton("settings-menu").click();
    expect(await panel("Settings").isVisible()).toBe(true);
  });
});

describe("the settings menu", () => {
  it("applies the opacity while dragging, from 30% to 100%", async () => {
    await win.startWith({});
    await menuButton("settings-menu").click();
    const slider = panel("Settings").getByRole("slider", { name: "Window opacity" });
    const label = page.getByTestId("opacity-percent");
    await dragSlider(slider, "left", async () => {
      expect(await appOpacity()).toBe("0.3");
    });
    expect(await label.innerText()).toBe("30%");
    await dragSlider(slider, "right");
    expect([await label.innerText(), await appOpacity()]).toEqual(["100%", "1"]);
  });

  it("keeps the pin button and the always-on-top check box on one setting", async () => {
    await win.startWith({});
    const pin = page.getByTestId("pin-button");
    expect(await pin.getAttribute("title")).toBe("Window pinned on top (on)");
    await pin.click();
    expect(await pin.getAttribute("title")).toBe("Keep on top");
    await menuButton("settings-menu").click();
    const box = panel("Settings").getByRole("checkbox", { name: "Always on top" });
    expect(await box.isChecked()).toBe(false);
    await box.check();
    expect(await pin.getAttribute("aria-pressed")).toBe("true");
    await expect
      .poll(async () => (await win.coreLog()).filter((entry) => entry.startsWith("set_always")))
      .toEqual([
        'set_always_on_top {"value":true}',
        'set_always_on_top {"value":false}',
        'set_always_on_top {"value":true}',
      ]);
  });

  it("switches to French at once and after a restart", async () => {
    await win.startWith({});
    await menuButton("settings-menu").click();
    await panel("Settings").getByRole("button", { name: "FR" }).click();
    expect(await panel("Paramètres").getByText("Langue").isVisible()).toBe(true);
    expect(await page.getByRole("button", { name: "Tout cocher" }).isVisible()).toBe(true);
    await win.restart();
    expect(await page.getByRole("button", { name: "Tout cocher" }).isVisible()).toBe(true);
    expect(await page.getByTestId("sim-chip").innerText()).toBe("Aucun sim");
  });

  it("closes itself and opens the export dialog", async () => {
    await win.startWith({});
    await menuButton("settings-menu").click();
    await panel("Settings").getByRole("button", { name: "Export" }).click();
    expect(await panel("Settings").count()).toBe(0);
    expect(await panel("Export").isVisible()).toBe(true);
  });
});

describe("the theme selector", () => {
  it("applies and stores the chosen theme", async () => {
    await win.startWith({ "fdc:theme": { theme: "day" } });
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("day");
    await page.getByRole("button", { name: "Theme NVG" }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("nvg");
    expect(await win.stored("fdc:theme")).toEqual({ theme: "nvg" });
  });
});
