import { describe, expect, test, vi } from "vitest";
import { importErrors } from "../engine";
import { ImportDraft } from "./import-draft.svelte";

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
