import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, type OpenPage } from "./chromium";
import type { ThemeReading, ThemeSwitch } from "./pages/theme-page";

let opened: OpenPage;
let page: Page;

beforeAll(async () => {
  opened = await openPage(inject("pagesDir"), "theme");
  page = opened.page;
});

afterAll(() => opened?.close());

const read = () =>
  page.evaluate(() => (window as unknown as { readTheme(): Promise<ThemeReading> }).readTheme());
const switchTo = (name: string) =>
  page.evaluate(
    (theme) =>
      (window as unknown as { switchTheme(n: string): Promise<ThemeSwitch> }).switchTheme(theme),
    name,
  );

describe("theme styles in Chromium", () => {
  it("starts in night with none saved, with the bundled Inter and the pointer easing", async () => {
    const reading = await read();
    expect(reading).toMatchObject({
      appliedTheme: "night",
      bgToken: "#090d15",
      panelBackground: "rgb(17, 25, 37)",
      bodyColor: "rgb(230, 237, 245)",
      interLoaded: true,
      controlTransition: [
        "color, background-color, border-color, opacity, fill, stroke",
        "0.15s",
        "cubic-bezier(0.4, 0, 0.2, 1)",
      ],
    });
  });

  it("fades the colours into day over a quarter of a second", async () => {
    const { fades, after } = await switchTo("day");
    expect(Object.fromEntries(fades)).toMatchObject({
      "background-color": 250,
      "border-top-color": 250,
    });
    expect(after).toMatchObject({
      appliedTheme: "day",
      bgToken: "#e9eef3",
      panelBackground: "rgb(255, 255, 255)",
    });
  });

  it("mixes tokens with transparency, and turns the text red in nvg", async () => {
    const { after } = await switchTo("nvg");
    expect(after.bodyColor).toBe("rgb(255, 74, 61)");
    expect(after.mixBackground).toMatch(/^oklab\(.+ \/ 0\.15\)$/);
  });
});
