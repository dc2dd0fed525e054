import { afterEach, describe, expect, test, vi } from "vitest";
import { catalogue } from "../catalogue/catalogue.svelte";
import { importErrors, profileLimits } from "../engine";
import { ImportDraft } from "./import-draft.svelte";

afterEach(() => catalogue.setLanguage("en"));

describe("ImportDraft", () => {
  test("a failed attempt replaces the errors and keeps the text", () => {
    const importer = vi.fn();
    const draft = new ImportDraft(importer);
    draft.text = "{";
    expect(draft.submit()).toBe(false);
    expect(draft.errors).toEqual([importErrors.invalidJson]);
    draft.text = "[]";
    draft.submit();
    expect(draft.errors).toEqual([importErrors.missingName, importErrors.missingPhases]);
    expect(draft.text).toBe("[]");
    expect(importer).not.toHaveBeenCalled();
  });

  test("a successful import hands the profile over and empties the draft", () => {
    const importer = vi.fn();
    const draft = new ImportDraft(importer);
    draft.text = "[]";
    draft.submit();
    draft.text = '{"name": "Élan 2", "phases": [{}]}';
    expect(draft.submit()).toBe(true);
    expect(importer).toHaveBeenCalledWith(expect.objectContaining({ id: "elan-2" }));
    expect([draft.text, draft.errors]).toEqual(["", []]);
  });

  test.each([
    ["", false],
    [" \n\t\u00a0\ufeff", false],
    [" x ", true],
  ])("text %j can be imported: %s", (text, can) => {
    const draft = new ImportDraft(() => {});
    draft.text = text;
    expect(draft.canImport).toBe(can);
  });

  test("loading takes the first file's text and leaves the errors", async () => {
    const draft = new ImportDraft(() => {});
    draft.text = "{";
    draft.submit();
    await draft.load([new Blob(['{"name":"Ça"}']), new Blob(["second"])]);
    expect(draft.text).toBe('{"name":"Ça"}');
    expect(draft.errors).toEqual([importErrors.invalidJson]);
  });

  test("names a limit the text goes past, in the interface's language, and imports nothing", () => {
    const importer = vi.fn();
    const draft = new ImportDraft(importer);
    const deep = 100_000;
    draft.text = `{"name":"N","phases":[{"items":[{"autoCheck":${"[".repeat(deep)}${"]".repeat(deep)}}]}]}`;
    expect(draft.submit()).toBe(false);
    expect(draft.errors).toEqual([
      "An auto-validation rule is nested too deeply: at most 8 levels.",
    ]);
    catalogue.setLanguage("fr");
    expect(draft.errors).toEqual([
      "Une règle d'auto-validation est trop imbriquée : 8 niveaux au plus.",
    ]);
    draft.text = '{"name":"N","phases":[{"items":[{"label":"' + "x".repeat(201) + '"}]}]}';
    draft.submit();
    expect(draft.errors).toEqual(["Champ « label » trop long : 200 caractères au plus."]);
    draft.text = "{";
    draft.submit();
    expect(draft.errors).toEqual([importErrors.invalidJson]);
    expect(importer).not.toHaveBeenCalled();
  });

  test("refuses to load a file larger than the text limit, naming it", async () => {
    const draft = new ImportDraft(() => {});
    draft.text = "kept";
    const huge = { size: profileLimits.text + 1, text: vi.fn() } as unknown as Blob;
    await draft.load([huge]);
    expect([draft.text, draft.errors]).toEqual([
      "kept",
      ["The text is too long: at most 2000000 characters."],
    ]);
    expect(huge.text).not.toHaveBeenCalled();
  });

  test.each([
    ["no file", []],
    ["an unreadable file", [{ text: () => Promise.reject(new Error("gone")) } as unknown as Blob]],
  ])("%s changes nothing", async (_, files) => {
    const draft = new ImportDraft(() => {});
    draft.text = "kept";
    await draft.load(files);
    expect(draft.text).toBe("kept");
  });
});
