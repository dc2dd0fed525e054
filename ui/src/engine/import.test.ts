import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { profileText } from "./export";
import { importErrors as error, nonBlank, parseProfile, slugify } from "./import";
import { defaultAircraft } from "./library";
import type { AircraftProfile, AutoCheck } from "./profile";

const phases = [{ id: "p", name: "P", items: [] }];
const parsed = (input: unknown) => {
  const result = parseProfile(input);
  if (!result.ok) throw new Error(`refused: ${result.errors.join(" / ")}`);
  return result.profile;
};

describe("parseProfile refuses", () => {
  it.each<[string, unknown, string[]]>([
    ["text that is not JSON", "{name:", [error.invalidJson]],
    ["an empty text", "", [error.invalidJson]],
    ["JSON null", "null", [error.notAnObject]],
    ["the number 42", "42", [error.notAnObject]],
    ["a JSON string", '"Cessna"', [error.notAnObject]],
    ["a JSON boolean", "true", [error.notAnObject]],
    ["an already parsed number", 42, [error.notAnObject]],
    ["an empty object", "{}", [error.missingName, error.missingPhases]],
    ["an empty array", "[]", [error.missingName, error.missingPhases]],
    ["a name with empty phases", { name: "A", phases: [] }, [error.missingPhases]],
    [
      "a name with phases that are not a list",
      { name: "A", phases: { 0: {} } },
      [error.missingPhases],
    ],
    [
      "a blank name and aircraft",
      { name: " \t", aircraft: "\u00a0\ufeff\u0085", phases },
      [error.missingName],
    ],
    ["a name given as a number", { name: 172, phases }, [error.missingName]],
    ["a name only inherited", '{"__proto__": {"name": "A"}, "phases": [{}]}', [error.missingName]],
  ])("%s", (_case, input, errors) => {
    expect(parseProfile(input)).toEqual({ ok: false, errors });
  });

  it("with texts in French, whatever the interface language", () => {
    expect(Object.values(error)).toEqual([
      "JSON invalide : impossible de le lire.",
      "Le contenu doit être un objet avion.",
      "Nom de l'avion manquant (champ « name » ou « aircraft »).",
      "Aucune phase de vol (champ « phases » manquant ou vide).",
    ]);
  });
});

describe("parseProfile fills in", () => {
  it("a name from 'aircraft', an id from its slug, a phase's id and name from its position", () => {
    expect(parsed('{"aircraft": "Élan 2", "phases": [{}]}')).toEqual({
      schemaVersion: 1,
      id: "elan-2",
      name: "Élan 2",
      phases: [{ id: "phase-1", name: "Phase 1", items: [] }],
    });
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["the name's slug, the name untrimmed", { name: " A320neo (Demo) " }, "a320neo-demo"],
    ["the given id, untrimmed", { id: " my id ", name: "X" }, " my id "],
    ["the name's slug when the id is a number", { id: 7, name: "Piper Cub" }, "piper-cub"],
    ["the name's slug when the id is blank", { id: "  ", name: "Piper Cub" }, "piper-cub"],
    ["the ICAO code's slug when the name has none", { name: "日本の飛行機", icao: "B738" }, "b738"],
    ["a fixed id when neither has a slug", { name: "日本", icao: "—" }, "imported-aircraft"],
    ["a fixed id without any ICAO code", { name: "Ωμέγα" }, "imported-aircraft"],
  ])("an id from %s", (_case, members, id) => {
    expect(parsed({ ...members, phases }).id).toBe(id);
  });

  it("keeps a name with spaces around it", () => {
    expect(parsed({ name: " A320neo (Demo) ", phases }).name).toBe(" A320neo (Demo) ");
  });

  it("takes a blank name as absent and the 'aircraft' member instead", () => {
    expect(parsed({ name: "   ", aircraft: "Bonanza", phases }).name).toBe("Bonanza");
  });

  it("takes the identity fields that are texts with content, and ignores every other member", () => {
    const profile = parsed({
      language: "fr",
      schemaVersion: 7,
      author: " ",
      extra: true,
      version: 2,
      icao: " C172 ",
      name: "N",
      phases,
    });
    expect(profile).toEqual({
      schemaVersion: 1,
      id: "n",
      name: "N",
      icao: " C172 ",
      language: "fr",
      phases,
    });
    expect(Object.keys(profile)).toEqual([
      "schemaVersion",
      "id",
      "name",
      "icao",
      "language",
      "phases",
    ]);
  });

  it.each([
    ["'items'", { items: [{ id: "a" }] }, ["a"]],
    ["'lines'", { lines: [{ id: "b" }] }, ["b"]],
    ["'items' over 'lines'", { items: [{ id: "a" }], lines: [{ id: "b" }] }, ["a"]],
    ["'lines' when 'items' is not a list", { items: "a", lines: [{ id: "b" }] }, ["b"]],
    ["nothing when neither is a list", { items: {}, lines: null }, []],
  ])("items from %s", (_case, phase, itemIds) => {
    expect(parsed({ name: "N", phases: [phase] }).phases[0].items.map((item) => item.id)).toEqual(
      itemIds,
    );
  });

  it("numbers items without ids by position, other elements counted, and makes elements into items", () => {
    const items = [{ label: "A", action: "ON" }, 5, { id: "x", label: "  " }, { label: 3 }, null];
    expect(parsed({ name: "N", phases: [{ id: "p", name: " P ", items }] }).phases).toEqual([
      {
        id: "p",
        name: " P ",
        items: [
          { id: "item-1", label: "A", action: "ON" },
          { id: "item-2", label: "", action: "" },
          { id: "x", label: "", action: "" },
          { id: "item-4", label: "", action: "" },
          { id: "item-5", label: "", action: "" },
        ],
      },
    ]);
  });

  it("numbers phases by position, non-object elements too", () => {
    const profile = parsed({ name: "N", phases: [7, { name: "Two" }, []] });
    expect(profile.phases.map((phase) => [phase.id, phase.name])).toEqual([
      ["phase-1", "Phase 1"],
      ["phase-2", "Two"],
      ["phase-3", "Phase 3"],
    ]);
  });

  it.each<[string, unknown]>([
    ["a well-formed rule", { variable: "gear.down", op: "eq", value: false }],
    ["a rule with an unknown operator", { op: "maybe", variable: 3, extra: [1] }],
    ["null", null],
    ["a text", "gear.down"],
  ])("passes %s through unchanged", (_case, autoCheck) => {
    const [item] = parsed({ name: "N", phases: [{ items: [{ id: "i", autoCheck }] }] }).phases[0]
      .items;
    expect(item).toEqual({ id: "i", label: "", action: "", autoCheck });
    expect(Object.keys(item)).toContain("autoCheck");
  });
});

describe("the text helpers", () => {
  it.each([
    ["a word", "a word", "a word"],
    ["spaces around", "  a  ", "  a  "],
    ["only spaces", "   ", undefined],
    ["Unicode spaces and a byte-order mark", "\u00a0\u2003\u3000\ufeff\u0085\u2028\n\t", undefined],
    ["the empty text", "", undefined],
    ["a number", 1, undefined],
    ["null", null, undefined],
  ])("nonBlank of %s", (_case, value, expected) => {
    expect(nonBlank(value)).toBe(expected);
  });

  it.each([
    ["Élan 2", "elan-2"],
    ["  --Cessna 172 SP--  ", "cessna-172-sp"],
    ["Ça_va/Ünïcödé", "ca-va-unicode"],
    ["İstanbul", "istanbul"],
    ["日本", ""],
  ])("slugify of %s", (text, slug) => {
    expect(slugify(text)).toBe(slug);
  });
});

describe("export then import", () => {
  it.each(defaultAircraft.map((profile) => [profile.id, profile]))(
    "gives %s back equal",
    (_id, profile) => {
      expect(parsed(profileText(profile))).toEqual(profile);
    },
  );

  it("gives back any profile whose texts are not blank", () => {
    const text = fc
      .string({ unit: "binary", minLength: 1 })
      .filter((value) => /[^\s\u0085]/.test(value));
    const rule: fc.Arbitrary<AutoCheck> = fc.oneof(
      fc.record({ variable: text, op: fc.constant("truthy" as const) }),
      fc.record({
        variable: text,
        op: fc.constantFrom("eq" as const, "neq" as const),
        value: fc.oneof(fc.boolean(), fc.integer()),
      }),
      fc.record({
        variable: text,
        op: fc.constantFrom("gt" as const, "lt" as const),
        value: fc.double({ noNaN: true, noDefaultInfinity: true }).map((v) => v || 0),
      }),
      fc.record({
        variable: text,
        op: fc.constant("between" as const),
        value: fc.tuple(fc.integer(), fc.integer()),
      }),
    );
    const item = fc.record(
      { id: text, label: text, action: text, autoCheck: rule },
      { requiredKeys: ["id", "label", "action"] },
    );
    const phase = fc.record({ id: text, name: text, items: fc.array(item, { maxLength: 4 }) });
    const profile: fc.Arbitrary<AircraftProfile> = fc.record(
      {
        schemaVersion: fc.constant(1 as const),
        id: text,
        name: text,
        icao: text,
        version: text,
        author: text,
        language: text,
        phases: fc.array(phase, { minLength: 1, maxLength: 4 }),
      },
      { requiredKeys: ["schemaVersion", "id", "name", "phases"] },
    );
    fc.assert(
      fc.property(profile, (original) => {
        expect(parsed(profileText(original))).toEqual(original);
      }),
    );
  });
});
