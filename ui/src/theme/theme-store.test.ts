import { beforeEach, describe, expect, it } from "vitest";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { ThemeStore } from "./theme-store.svelte";
import { installTokenStyles, tokenStyleId, tokenStyleSheet } from "./token-styles";
import { mixPercentages, themeTokens, tokenNames, type ThemeName } from "./tokens";

let medium: MemoryTexts;

function storeWith(theme?: string): ThemeStore {
  if (theme !== undefined) medium.texts.set("fdc:theme", theme);
  return new ThemeStore(documentStorage(medium), document);
}

const appliedTheme = () => document.documentElement.getAttribute("data-theme");

beforeEach(() => {
  medium = new MemoryTexts();
  document.documentElement.removeAttribute("data-theme");
});

describe("ThemeStore", () => {
  it.each([
    [undefined, "night"],
    ['{"theme":"day"}', "day"],
    ['{"theme":"nvg"}', "nvg"],
    ['{"theme":"sepia"}', "night"],
    ['{"theme":null}', "night"],
    ['"day"', "night"],
    ["null", "night"],
    ["not json", "night"],
  ])("starts from the stored %s in %s", (text, expected) => {
    expect(storeWith(text).theme).toBe(expected);
  });

  it("stores the next theme after starting from an unknown name", () => {
    const store = storeWith('{"theme":"sepia"}');
    store.setTheme("day");
    expect(medium.texts.get("fdc:theme")).toBe('{"theme":"day"}');
    expect(storeWith().theme).toBe("day");
  });

  it("cycles night, day, nvg and back to night, applying and storing each", () => {
    const store = storeWith();
    const seen: [string, string | null, string | undefined][] = [];
    for (let step = 0; step < 3; step++) {
      store.cycle();
      seen.push([store.theme, appliedTheme(), medium.texts.get("fdc:theme")]);
    }
    expect(seen).toEqual([
      ["day", "day", '{"theme":"day"}'],
      ["nvg", "nvg", '{"theme":"nvg"}'],
      ["night", "night", '{"theme":"night"}'],
    ]);
  });

  it("applies the saved theme as soon as it exists, and writes nothing on start or on apply", () => {
    const store = storeWith('{"theme":"nvg"}');
    expect(appliedTheme()).toBe("nvg");
    store.apply();
    expect(appliedTheme()).toBe("nvg");
    store.setTheme("nvg");
    expect(medium.texts.get("fdc:theme")).toBe('{"theme":"nvg"}');
    expect(medium.texts.size).toBe(1);
  });

  it("ignores a name that is not a theme", () => {
    const store = storeWith('{"theme":"day"}');
    store.setTheme("sepia" as ThemeName);
    expect(store.theme).toBe("day");
  });
});

describe("theme tokens", () => {
  const channels = (hex: string) => {
    const digits = hex.slice(1);
    const full = digits.length === 3 ? [...digits].map((d) => d + d).join("") : digits;
    return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
  };

  it.each(tokenNames)("nvg %s is red: neither green nor blue exceeds red", (token) => {
    const [red, green, blue] = channels(themeTokens.nvg[token]);
    expect(green).toBeLessThanOrEqual(red);
    expect(blue).toBeLessThanOrEqual(red);
  });

  it("gives every theme all eleven tokens as six- or three-digit hex colours", () => {
    for (const tokens of Object.values(themeTokens)) {
      expect(Object.keys(tokens).sort()).toEqual([...tokenNames].sort());
      for (const value of Object.values(tokens)) expect(value).toMatch(/^#([0-9a-f]{3}){1,2}$/);
    }
  });

  it("puts the night tokens in force on the root before any theme is applied, once", () => {
    installTokenStyles(document);
    installTokenStyles(document);
    const style = document.getElementById(tokenStyleId)!;
    expect(document.querySelectorAll(`#${tokenStyleId}`)).toHaveLength(1);
    const rootRule = style.textContent!.split("}")[0];
    expect(rootRule.startsWith(":root,\n")).toBe(true);
    expect(rootRule).toContain("--bg: #090d15;");
    expect(rootRule).toContain("--danger: #f2495c;");
  });

  it("defines every transparent mix, perceptual where supported and the plain token otherwise", () => {
    const sheet = tokenStyleSheet();
    const [plain, perceptual] = sheet.split("@supports");
    for (const token of tokenNames) {
      for (const percent of mixPercentages) {
        expect(plain).toContain(`--${token}-${percent}: var(--${token});`);
        expect(perceptual).toContain(
          `--${token}-${percent}: color-mix(in oklab, var(--${token}) ${percent}%, transparent);`,
        );
      }
    }
  });
});
