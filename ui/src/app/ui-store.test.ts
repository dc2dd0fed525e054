import { describe, expect, test } from "vitest";
import { UiStore } from "./ui-store.svelte";

describe("UiStore", () => {
  test("starts all-closed and keeps at most one dialog open", () => {
    const store = new UiStore();
    expect([store.importOpen, store.exportOpen, store.editorOpen]).toEqual([false, false, false]);
    store.openImport();
    store.openExport();
    expect([store.importOpen, store.exportOpen]).toEqual([false, true]);
    store.openImport();
    expect([store.importOpen, store.exportOpen]).toEqual([true, false]);
    store.toggleEditor();
    store.toggleEditor();
    store.openEditor();
    expect(store.editorOpen).toBe(true);
  });
});
