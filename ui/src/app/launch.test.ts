import { expect, it, vi } from "vitest";

// Nothing of the interface is imported before the spy: the stores are made by `launch` alone.
it("builds nothing and installs nothing when the interface's modules are imported", async () => {
  const read = vi.spyOn(Storage.prototype, "getItem");
  await import("./launch");
  expect(read).not.toHaveBeenCalled();
  expect(document.head.querySelector("style")).toBeNull();
  expect(document.documentElement.hasAttribute("data-theme")).toBe(false);
  // The first import transforms the whole interface's graph.
}, 60_000);
