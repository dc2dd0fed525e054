import { describe, expect, it } from "vitest";
import { defaultAircraft } from "./library";
import { libraryProblems } from "./library-check";
import type { AircraftProfile } from "./profile";

const small = (id: string): AircraftProfile => ({
  schemaVersion: 1,
  id,
  name: `Aircraft ${id}`,
  phases: [
    {
      id: "start",
      name: "Start",
      items: [
        { id: "battery", label: "Battery", action: "ON" },
        {
          id: "brake",
          label: "Parking Brake",
          action: "SET",
          autoCheck: { variable: "parkingBrake", op: "truthy" },
        },
      ],
    },
  ],
});

/** The small profile "a" as JSON, changed by `edit`. */
function edited(edit: (profile: Record<string, any>) => void): unknown {
  const profile = JSON.parse(JSON.stringify(small("a")));
  edit(profile);
  return profile;
}

describe("the built-in library check", () => {
  it("passes the shipped library and a small one", () => {
    expect(libraryProblems(defaultAircraft)).toEqual([]);
    expect(libraryProblems([small("a"), small("b")])).toEqual([]);
  });

  it.each<[string, unknown, string]>([
    ["a record", small("a"), "not a non-empty list of profiles"],
    ["an empty list", [], "not a non-empty list of profiles"],
    ["a profile without a name", [edited((p) => delete p.name)], "profile 1: Nom de l'avion"],
    ["a profile without phases", [edited((p) => (p.phases = []))], "profile 1: Aucune phase"],
    [
      "a phase past the item limit",
      [edited((p) => (p.phases[0].items = Array(201).fill(p.phases[0].items[0])))],
      "profile 1: exceeds the itemsPerPhase limit",
    ],
    ["another schema", [edited((p) => (p.schemaVersion = 2))], "profile 1 (a): not as an import"],
    ["an item without a label", [edited((p) => delete p.phases[0].items[0].label)], "not as"],
    ["a blank identity field", [edited((p) => (p.icao = " "))], "profile 1 (a): not as"],
    ["a member of no profile", [edited((p) => (p.notes = "x"))], "profile 1 (a): not as"],
    [
      "members out of document order",
      [edited((p) => (delete p.schemaVersion, (p.schemaVersion = 1)))],
      "profile 1 (a): not as",
    ],
    ["two profiles with one id", [small("a"), small("a")], "profile 2 (a): a second profile"],
    [
      "two phases with one id",
      [edited((p) => p.phases.push({ ...p.phases[0], items: [] }))],
      "profile 1 (a): a second phase with the id start",
    ],
    [
      "one item id in two phases",
      [edited((p) => p.phases.push({ id: "end", name: "End", items: [p.phases[0].items[0]] }))],
      "profile 1 (a): a second item with the id battery",
    ],
    [
      "a rule on a variable the core never sends",
      [edited((p) => (p.phases[0].items[1].autoCheck.variable = "parking.brake"))],
      'profile 1 (a): the rule of start/brake: {"kind":"unknownVariable"',
    ],
  ])("refuses %s", (_, library, problem) => {
    const problems = libraryProblems(library);
    expect(problems).toHaveLength(1);
    expect(problems[0]).toContain(problem);
  });
});
