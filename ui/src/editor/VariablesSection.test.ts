// The aircraft sheet's variables with the application's real stores.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/svelte";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { appStoresContext, createAppStores, type AppStores } from "../app/app-stores";
import VariablesSection from "./VariablesSection.svelte";

let stores: AppStores;

beforeEach(() => {
  vi.useFakeTimers();
  stores = createAppStores({
    storage: documentStorage(new MemoryTexts()),
    bridge: new FakeCore(),
    screen: "main",
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function section() {
  const view = render(VariablesSection, { context: appStoresContext(stores) });
  const field = (label: string) => view.getByLabelText(label) as HTMLInputElement;
  const type = (label: string, text: string) =>
    fireEvent.input(field(label), { target: { value: text } });
  const button = (name: string) => view.getByRole("button", { name });
  const alert = () => view.queryByRole("alert")?.textContent?.trim();
  const keys = () => (stores.checklist.selectedAircraft.variables ?? []).map((entry) => entry.key);
  return { view, field, type, button, alert, keys };
}

describe("the aircraft's variables", () => {
  it("adds a variable, telling why a key is refused until it is right", async () => {
    const { view, type, button, alert, keys } = section();
    expect(view.getByText("None: the rules read the simulator's standard variables.")).toBeTruthy();
    await fireEvent.click(button("Add a variable"));
    await type("Key", "gear.down");
    await type("MSFS SimVar or L:var", "FUEL TANK LEFT MAIN QUANTITY");
    await fireEvent.click(button("Save"));
    expect(alert()).toBe("This key is one of the simulator's standard variables.");
    await type("Key", "fuel left");
    expect(alert()).toBeUndefined();
    await fireEvent.click(button("Save"));
    expect(alert()).toBe("The key must be 1 to 64 letters (a–z, A–Z), digits, “.”, “_” or “-”.");

    await type("Key", "fuel.left");
    await type("Label", "Left fuel");
    await type("Unit", "gal");
    await fireEvent.click(button("Save"));
    expect(keys()).toEqual(["fuel.left"]);
    expect(view.queryByLabelText("Key")).toBeNull();
    expect(view.getByText("Left fuel (gal)")).toBeTruthy();
  });

  it("edits a variable in place, its fields filled in", async () => {
    stores.checklist.addVariable({ key: "fuel.left", xplane: "sim/fuel[0]" });
    const { type, field, button, keys } = section();
    await fireEvent.click(button("Edit this variable"));
    expect(field("X-Plane dataref").value).toBe("sim/fuel[0]");
    await type("Key", "fuel.main");
    await fireEvent.click(button("Save"));
    expect(keys()).toEqual(["fuel.main"]);
  });

  it("says how many items read a variable before removing it, and keeps their rules", async () => {
    stores.checklist.addVariable({ key: "fuel.left", xplane: "sim/fuel[0]" });
    stores.checklist.addVariable({ key: "oil.temp", xplane: "sim/oil" });
    const [first, second] = stores.checklist.selectedPhase.items;
    const reads = { variable: "fuel.left", op: "gt" as const, value: 5 };
    stores.checklist.setItemAutoCheck(first.id, reads);
    stores.checklist.setItemAutoCheck(second.id, { op: "all", rules: [reads] });
    const { view, alert, keys } = section();
    const remove = (key: string) =>
      fireEvent.click(
        view.container.querySelector(`[data-variable-key="${key}"] button[title]:last-of-type`)!,
      );

    await remove("oil.temp");
    expect(alert()).toBeUndefined();
    await remove("fuel.left");
    expect(alert()).toBe("Items whose rule reads it: 2. Without it they never tick. Remove it?");
    expect(keys()).toEqual(["fuel.left", "oil.temp"]);
    await remove("fuel.left");
    expect(keys()).toEqual(["oil.temp"]);
    expect(stores.checklist.selectedPhase.items[0].autoCheck).toEqual(reads);
  });
});
