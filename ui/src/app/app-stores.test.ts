import { describe, expect, it, vi } from "vitest";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { createAppStores } from "./app-stores";

function storesOn(screen: "main" | "second", texts: Record<string, unknown> = {}) {
  const medium = new MemoryTexts();
  for (const [key, value] of Object.entries(texts)) medium.texts.set(key, JSON.stringify(value));
  const core = new FakeCore();
  return {
    medium,
    core,
    stores: createAppStores({ storage: documentStorage(medium), bridge: core, screen }),
  };
}

describe("the application's stores", () => {
  it("start from the given storage, the theme applied at once", () => {
    const { stores } = storesOn("main", {
      "fdc:theme": { theme: "day" },
      "fdc:settings": { locale: "fr" },
      "fdc:checklist": { selectedAircraftId: "b738" },
    });
    expect([
      stores.theme.theme,
      stores.settings.locale,
      stores.checklist.selectedAircraft.id,
    ]).toEqual(["day", "fr", "b738"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("day");
  });

  it.each([
    ["main", true, true],
    ["second", false, false],
  ] as const)("on the %s screen: sound %s, desktop keys offered %s", (screen, sound, offered) => {
    const { stores } = storesOn(screen);
    expect([stores.settings.soundEnabled, stores.controls.offered]).toEqual([sound, offered]);
  });

  it("wires the simulator to the checklist and the undoable actions to their own notice", () => {
    const { stores, medium } = storesOn("main");
    stores.sim.updateAircraftState({ parkingBrake: true });
    stores.checklist.selectPhase("before-takeoff");
    stores.checklist.checkAllPhase();
    const done = stores.progress.phaseProgress(stores.checklist.selectedPhase).done;
    stores.undoable.uncheckPhase();
    expect(stores.progress.phaseProgress(stores.checklist.selectedPhase).done).toBe(1);
    expect(stores.undoNotice.shown).toBe(true);
    stores.undoNotice.undo();
    expect(stores.progress.phaseProgress(stores.checklist.selectedPhase).done).toBe(done);
    expect(medium.writes).not.toEqual([]);
  });

  it("sends the desktop's keys through the given core", async () => {
    const { stores, core } = storesOn("main");
    const invoke = vi.spyOn(core, "invoke");
    stores.controls.start()();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalled());
  });
});
