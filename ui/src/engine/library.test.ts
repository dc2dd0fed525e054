import { describe, expect, it } from "vitest";
import { defaultAircraft } from "./library";
import { emptyAircraft, type VariableCheck } from "./profile";

const items = (index: number) => defaultAircraft[index].phases.flatMap((phase) => phase.items);

describe("the built-in library", () => {
  it.each([
    ["c172", "Cessna 172", "C172", "Quilmora", 3, 15, 6],
    ["c152", "Cessna 152", "C152", "Quilmora", 6, 29, 8],
    ["pa28", "Piper PA-28 Archer", "P28A", "Quilmora", 6, 31, 9],
    ["da40", "Diamond DA40 NG", "DA40", "Quilmora", 6, 28, 9],
    ["sr22", "Cirrus SR22", "SR22", "Quilmora", 7, 34, 11],
    ["be36", "Beechcraft Bonanza A36", "BE36", "Morvandel57", 2, 10, 4],
    ["c208", "Cessna 208 Caravan", "C208", "Quilmora", 6, 29, 10],
    ["tbm960", "Daher TBM 960", "TBM9", "Quilmora", 7, 32, 13],
    ["be350", "Beechcraft King Air 350", "B350", "Quilmora", 7, 34, 13],
    ["b738", "Boeing 737-800", "B738", "Quilmora", 7, 40, 12],
    ["a320", "Airbus A320neo", "A20N", "Quilmora", 7, 38, 12],
  ])(
    "%s, %s (%s by %s): %i phases, %i items, %i with a rule",
    (id, name, icao, author, ...counts) => {
      const index = defaultAircraft.findIndex((profile) => profile.id === id);
      const profile = defaultAircraft[index];
      expect(profile).toEqual({
        ...profile,
        schemaVersion: 1,
        id,
        name,
        icao,
        author,
        version: "1.0",
        language: "en",
      });
      const [phases, itemCount, withRule] = counts;
      expect(profile.phases).toHaveLength(phases);
      expect(items(index)).toHaveLength(itemCount);
      expect(items(index).filter((item) => item.autoCheck)).toHaveLength(withRule);
    },
  );

  it("holds the eleven profiles in library order", () => {
    expect(defaultAircraft.map((profile) => profile.id)).toEqual([
      "c172",
      "c152",
      "pa28",
      "da40",
      "sr22",
      "be36",
      "c208",
      "tbm960",
      "be350",
      "b738",
      "a320",
    ]);
  });

  it("gives every item an id unique within its whole profile", () => {
    for (const [index, profile] of defaultAircraft.entries()) {
      const ids = items(index).map((item) => item.id);
      expect(new Set(ids).size, profile.id).toBe(ids.length);
    }
  });

  it("uses only the listed operators and variables, with values of the right kind", () => {
    const variables = new Set([
      "battery.master",
      "lights.beacon",
      "avionics.master",
      "engine.running",
      "flaps.position",
      "parkingBrake",
      "lights.landing",
      "gear.down",
    ]);
    const rules = defaultAircraft
      .flatMap((_, index) => items(index))
      .flatMap((item) => (item.autoCheck as VariableCheck | undefined) ?? []);
    for (const rule of rules) {
      expect(variables).toContain(rule.variable);
      if (rule.op === "truthy") expect(rule).not.toHaveProperty("value");
      else if (rule.op === "eq") expect(rule.value).toBe(false);
      else if (rule.op === "gt") expect(rule.value).toEqual(expect.any(Number));
      else if (rule.op === "between")
        expect(rule.value).toEqual([expect.any(Number), expect.any(Number)]);
      else expect.unreachable(`operator ${rule.op}`);
    }
  });

  it("gives every item a label and an action", () => {
    for (const [index] of defaultAircraft.entries()) {
      for (const item of items(index)) expect([item.label, item.action]).not.toContain("");
    }
  });

  it("is read-only at run time, and so is the placeholder", () => {
    const flaps = defaultAircraft[0].phases[1].items[3];
    expect(() => (flaps.label = "changed")).toThrow(TypeError);
    expect(() => defaultAircraft[0].phases.push(emptyAircraft.phases[0])).toThrow(TypeError);
    expect(() => (emptyAircraft.name = "x")).toThrow(TypeError);
    expect(emptyAircraft).toEqual({
      schemaVersion: 1,
      id: "",
      name: "",
      phases: [{ id: "", name: "", items: [] }],
    });
  });
});
