import { describe, expect, it } from "vitest";
import type { ManualCheck } from "../engine/autocheck";
import type { ChecklistItem } from "../engine/profile";
import { buildRows, filterRows, firstUnchecked } from "./rows";

const items: ChecklistItem[] = [
  {
    id: "brake",
    label: "Parking Brake",
    action: "SET",
    autoCheck: { variable: "parkingBrake", op: "truthy" },
  },
  {
    id: "beacon",
    label: "Beacon Light",
    action: "ON",
    autoCheck: { variable: "lights.beacon", op: "truthy" },
  },
  { id: "doors", label: "Doors", action: "CLOSED & LOCKED" },
];

function rowsWith(overrides: Record<string, ManualCheck>, state = {}) {
  const manualChecks = new Map(
    Object.entries(overrides).map(([id, check]) => [`a:p:${id}`, check]),
  );
  return buildRows({ aircraftId: "a", phaseId: "p", items, manualChecks, state });
}

const summary = (rows: ReturnType<typeof rowsWith>) =>
  rows.map(({ item, rawAuto, checked, auto }) => [item.id, rawAuto, checked, auto]);

describe("rows", () => {
  it("takes the override's value over the rule, and counts as auto only without one", () => {
    const rows = rowsWith(
      { beacon: { value: false, base: true }, doors: { value: true, base: false } },
      { parkingBrake: true, "lights.beacon": true },
    );
    expect(summary(rows)).toEqual([
      ["brake", true, true, true],
      ["beacon", true, false, false],
      ["doors", false, true, false],
    ]);
  });

  it.each([
    ["no override", {}, { parkingBrake: true }, "sim"],
    ["a hand tick on an item without a rule", { doors: { value: true, base: false } }, {}, "hand"],
    [
      "a hand tick the simulator contradicts",
      { brake: { value: true, base: false } },
      { parkingBrake: false },
      "held",
    ],
    [
      "a hand untick the simulator contradicts",
      { brake: { value: false, base: true } },
      { parkingBrake: true },
      "held",
    ],
    [
      "a hand tick whose variable is not sent yet",
      { brake: { value: true, base: false } },
      {},
      "hand",
    ],
    [
      "a hand untick whose variable is not sent yet",
      { brake: { value: false, base: true } },
      {},
      "none",
    ],
    ["nothing ticked", {}, {}, "none"],
  ])("names the source of %s", (_, overrides, state, source) => {
    const rows = rowsWith(overrides as Record<string, ManualCheck>, state);
    const id = Object.keys(overrides)[0] ?? "brake";
    expect(rows.find((row) => row.item.id === id)!.source).toBe(source);
  });

  it("ignores overrides of another phase", () => {
    const manualChecks = new Map([["a:other:doors", { value: true, base: false }]]);
    const rows = buildRows({ aircraftId: "a", phaseId: "p", items, manualChecks, state: {} });
    expect(rows.map((row) => row.checked)).toEqual([false, false, false]);
  });

  it.each([
    ["", ["brake", "beacon", "doors"]],
    ["   ", ["brake", "beacon", "doors"]],
    [" LIGHT ", ["beacon"]],
    ["locked", ["doors"]],
    ["on", ["beacon"]],
    ["zzz", []],
  ])("filter %j shows %j", (text, ids) => {
    expect(filterRows(rowsWith({}), text).map((row) => row.item.id)).toEqual(ids);
  });

  it("finds the first unticked row from a position", () => {
    const rows = rowsWith({ brake: { value: true, base: false } });
    expect([firstUnchecked(rows), firstUnchecked(rows, 2), firstUnchecked(rows, 3)]).toEqual([
      1, 2, -1,
    ]);
  });
});
