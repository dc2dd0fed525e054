import { describe, expect, it } from "vitest";
import { get } from "svelte/store";
import { _, locale } from "svelte-i18n";
import { Catalogue, catalogueLanguages, type MessageKey } from "./catalogue.svelte";

type Language = keyof typeof catalogueLanguages;

// Every message of one language, by dotted key.
function messagesOf(tree: object, prefix = ""): [MessageKey, string][] {
  return Object.entries(tree).flatMap(([name, value]): [MessageKey, string][] =>
    typeof value === "string"
      ? [[`${prefix}${name}` as MessageKey, value]]
      : messagesOf(value as object, `${prefix}${name}.`),
  );
}

const placeholdersOf = (text: string): string[] =>
  [...new Set(Array.from(text.matchAll(/\{(\w+)\}/g), ([, name]) => name))].sort();

const languages = Object.keys(catalogueLanguages) as Language[];
const english = new Map(messagesOf(catalogueLanguages.en));
const french = new Map(messagesOf(catalogueLanguages.fr));

describe("catalogue contents", () => {
  it("holds the same keys in both languages", () => {
    expect(english.size).toBeGreaterThan(0);
    expect([...french.keys()].sort()).toEqual([...english.keys()].sort());
  });

  it("has no empty message", () => {
    for (const language of languages) {
      for (const [key, text] of messagesOf(catalogueLanguages[language])) {
        expect(text.trim(), `${language} ${key}`).not.toBe("");
      }
    }
  });

  it("names the same placeholders in both languages", () => {
    for (const [key, text] of english) {
      expect(placeholdersOf(french.get(key) ?? ""), key).toEqual(placeholdersOf(text));
    }
  });

  // Through the catalogue, each message reads as written with its placeholders filled in: a
  // key the lookup misses comes back as the key itself, and an apostrophe before a brace or a
  // stray brace would change the text.
  it("reads every message of both languages as written, placeholders filled in", () => {
    const catalogue = new Catalogue();
    for (const language of languages) {
      catalogue.setLanguage(language);
      for (const [key, text] of messagesOf(catalogueLanguages[language])) {
        const values = Object.fromEntries(placeholdersOf(text).map((name) => [name, `<${name}>`]));
        const filled = text.replace(/\{(\w+)\}/g, (_, name: string) => `<${name}>`);
        expect(catalogue.text(key, values), `${language} ${key}`).toBe(filled);
      }
    }
  });

  it("keeps typographic characters as single characters", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("fr");
    expect(catalogue.text("aircraftSelect.searchPlaceholder")).toMatch(/avion\u2026$/);
    expect(catalogue.text("audio.voice")).toBe("Voix (\u00ab Check \u00bb)");
    expect(catalogue.text("editor.noneManual").startsWith("\u2014 ")).toBe(true);
  });
});

describe("catalogue lookups", () => {
  it.each([
    ["en", "update.available", { version: "0.3.0" }, "Version 0.3.0 available"],
    ["fr", "update.available", { version: "0.3.0" }, "Version 0.3.0 disponible"],
    ["en", "export.zipHint", { count: 12 }, "A ZIP archive with one JSON file per aircraft (12)."],
    [
      "fr",
      "export.zipHint",
      { count: 1200 },
      "Une archive ZIP avec un fichier JSON par avion (1200).",
    ],
    ["fr", "theme.title", { name: "NVG" }, "Thème NVG"],
    ["fr", "sidebar.closeEditor", { unused: 1 }, "Fermer l'éditeur"],
  ] as const)("in %s, %s with %o reads %s", (language, key, values, expected) => {
    const catalogue = new Catalogue();
    catalogue.setLanguage(language);
    expect(catalogue.text(key, values)).toBe(expected);
  });

  it("switches every text at once, for runes code and for $_ in templates", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("fr");
    expect(catalogue.text("checklist.copilotMode")).toBe("Mode copilote");
    expect(get(_)("checklist.copilotMode")).toBe("Mode copilote");
    catalogue.setLanguage("en");
    expect(catalogue.text("checklist.copilotMode")).toBe("Copilot mode");
    expect(get(_)("checklist.copilotMode")).toBe("Copilot mode");
  });

  it("shows English for a language it has no texts for, and still reports that language", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("de");
    expect(catalogue.language).toBe("de");
    expect(get(locale)).toBe("de");
    expect(catalogue.text("checklist.copilotMode")).toBe("Copilot mode");
    expect(catalogue.text("update.available", { version: "1.0.0" })).toBe(
      "Version 1.0.0 available",
    );
  });

  it("starts in English", () => {
    expect(new Catalogue().language).toBe("en");
    expect(new Catalogue().text("footer.aircraft")).toBe("AIRCRAFT");
  });
});
