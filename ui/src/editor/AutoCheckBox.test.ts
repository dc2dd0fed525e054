// The rule box with the application's real stores: live values come from the sim store as the
// bridge would hand it states.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { cleanup, fireEvent, render } from "@testing-library/svelte";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { appStoresContext, createAppStores, type AppStores } from "../app/app-stores";
import AutoCheckBox from "./AutoCheckBox.svelte";

let stores: AppStores;

beforeEach(() => {
  vi.useFakeTimers();
  stores = createAppStores({
    storage: documentStorage(new MemoryTexts()),
    bridge: new FakeCore(),
    screen: "main",
  });
  stores.sim.setStatus({ source: "xplane", connected: true });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function box(rule: unknown) {
  const onrule = vi.fn();
  const view = render(AutoCheckBox, { props: { rule, onrule }, context: appStoresContext(stores) });
  const send = (state: Record<string, boolean | number>) => {
    stores.sim.updateAircraftState(state);
    flushSync();
  };
  const lives = () => view.getAllByTestId("live-value").map((line) => line.textContent?.trim());
  const selects = (label: string) => view.getAllByLabelText(label) as HTMLSelectElement[];
  const shown = (select: HTMLSelectElement) => select.selectedOptions[0]?.textContent?.trim();
  const pick = (select: HTMLSelectElement, value: string) => {
    select.value = value;
    return fireEvent.change(select);
  };
  return { view, onrule, send, lives, selects, shown, pick };
}

describe("a rule on one variable", () => {
  it("shows its variable by name, the live value as each state has it, and uses it", async () => {
    const { view, onrule, send, lives, selects, shown } = box({
      variable: "altitude.msl",
      op: "gt",
      value: 1000,
    });
    const use = view.getByRole("button", { name: "Use the current value" });
    expect(shown(selects("Variable")[0])).toBe("Altitude MSL (feet)");
    expect(shown(selects("Operator")[0])).toBe(">");
    expect([lives(), use.hasAttribute("disabled")]).toEqual([["not received yet"], true]);

    // Only the altitude moves: no tick changes, and the line follows it all the same.
    send({ "altitude.msl": 1500 });
    send({ "altitude.msl": 1510.0004 });
    expect([lives(), use.hasAttribute("disabled")]).toEqual([["now 1510"], false]);
    await fireEvent.click(use);
    expect(onrule).toHaveBeenLastCalledWith({ variable: "altitude.msl", op: "gt", value: 1510 });

    stores.sim.setStatus({ source: "xplane", connected: false });
    flushSync();
    expect(lives()).toEqual(["not received yet"]);
  });

  it("names what the simulator said of a variable it cannot give, and offers nothing to use", () => {
    stores.checklist.addVariable({ key: "fuel.left", msfs: "FUEL TANK LEFT MAIN QUANTIT" });
    const { view, send, lives } = box({ variable: "fuel.left", op: "gt", value: 5 });
    stores.sim.addVariableProblem("fuel.left", { source: "msfs", problem: "unknown SimVar" });
    send({ "fuel.left": 3 });
    expect(lives()).toEqual(["unknown to the simulator: unknown SimVar"]);
    expect(
      view.getByRole("button", { name: "Use the current value" }).hasAttribute("disabled"),
    ).toBe(true);
  });

  it("leaves a variable of neither list unselected, and makes a group of a rule", async () => {
    const foreign = { variable: "fuel.quantity", op: "lt", value: 5 };
    const { onrule, lives, selects, pick } = box(foreign);
    expect(selects("Variable")[0].selectedIndex).toBe(-1);
    expect(lives()).toEqual(["not received yet"]);
    await pick(selects("Conditions")[0], "any");
    expect(onrule).toHaveBeenLastCalledWith({ op: "any", rules: [foreign] });
  });

  it("offers the profile's own variables after the standard ones, by label and unit", () => {
    stores.checklist.addVariable({ key: "fuel.left", label: "Left fuel", unit: "gal", msfs: "F" });
    stores.checklist.addVariable({ key: "oil.temp", xplane: "sim/oil" });
    const { selects } = box({ variable: "oil.temp", op: "truthy" });
    const groups = [...selects("Variable")[0].querySelectorAll("optgroup")].map((group) => [
      group.label,
      group.children.length,
      group.lastElementChild?.textContent?.trim(),
    ]);
    expect(groups).toEqual([
      ["Simulator", 17, "Seatbelt sign (on/off)"],
      ["This aircraft", 2, "oil.temp"],
    ]);
    expect(selects("Variable")[0].value).toBe("oil.temp");
  });
});

describe("a group of conditions", () => {
  const gear = { variable: "gear.down", op: "truthy" };
  const fuel = { variable: "fuel.left", op: "ge", value: 5 };

  it("shows each condition with its own live value and edits one at a time", async () => {
    stores.checklist.addVariable({ key: "fuel.left", label: "Left fuel", unit: "gal", msfs: "F" });
    const group = { op: "any", rules: [gear, fuel] };
    const { view, onrule, send, lives, selects, shown, pick } = box(group);
    send({ "gear.down": true, "fuel.left": 12 });
    expect(lives()).toEqual(["now on", "now 12"]);
    expect(selects("Variable").map(shown)).toEqual(["Gear down (on/off)", "Left fuel (gal)"]);
    expect(selects("Operator").map((select) => select.value)).toEqual(["truthy", "ge"]);

    await fireEvent.click(view.getAllByRole("button", { name: "Use the current value" })[1]);
    expect(onrule).toHaveBeenLastCalledWith({ op: "any", rules: [gear, { ...fuel, value: 12 }] });
    await pick(selects("Operator")[0], "eq");
    expect(onrule).toHaveBeenLastCalledWith({
      op: "any",
      rules: [{ ...gear, op: "eq" }, fuel],
    });
    await fireEvent.click(view.getByRole("button", { name: "Add a condition" }));
    expect(onrule).toHaveBeenLastCalledWith({ op: "any", rules: [gear, fuel, fuel] });
    await fireEvent.click(view.getAllByRole("button", { name: "Remove this condition" })[0]);
    expect(onrule).toHaveBeenLastCalledWith({ op: "any", rules: [fuel] });
    await pick(selects("Conditions")[0], "all");
    expect(onrule).toHaveBeenLastCalledWith({ op: "all", rules: [gear, fuel] });
    await pick(selects("Conditions")[0], "");
    expect(onrule).toHaveBeenLastCalledWith(undefined);
  });

  it("becomes its condition again only when it holds one", async () => {
    const { view, onrule, selects, pick } = box({ op: "all", rules: [gear, fuel] });
    const single = () => selects("Conditions")[0].querySelector("option[value=single]")!;
    expect(single().hasAttribute("disabled")).toBe(true);
    expect(
      view.getAllByRole("button", { name: "Remove this condition" })[0].hasAttribute("disabled"),
    ).toBe(false);

    await view.rerender({ rule: { op: "all", rules: [fuel] } });
    expect(single().hasAttribute("disabled")).toBe(false);
    expect(
      view.getByRole("button", { name: "Remove this condition" }).hasAttribute("disabled"),
    ).toBe(true);
    await pick(selects("Conditions")[0], "single");
    expect(onrule).toHaveBeenLastCalledWith(fuel);
  });

  it("shows a group inside a group with its own conditions", () => {
    const { selects } = box({ op: "all", rules: [gear, { op: "any", rules: [fuel, gear] }] });
    expect(selects("Conditions").map((select) => select.value)).toEqual(["all", "any"]);
    expect(selects("Variable").map((select) => select.value)).toEqual([
      "gear.down",
      "",
      "gear.down",
    ]);
  });
});
