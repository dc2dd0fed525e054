import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { profileText } from "./export";
import { importErrors as error, nonBlank, parseProfile, slugify } from "./import";
import { profileLimits, readStoredProfile, type ExceededLimit, type ProfileLimit } from "./limits";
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

describe("parseProfile limits", () => {
  const text = (length: number) => "x".repeat(length);
  const items = (count: number) => Array.from({ length: count }, (_, n) => ({ id: `i${n}` }));
  const phasesOf = (count: number, itemCount = 0) =>
    Array.from({ length: count }, () => ({ items: items(itemCount) }));
  const ruleNested = (levels: number) => {
    let rule: unknown = 1;
    for (let level = 0; level < levels; level++) rule = [rule];
    return rule;
  };
  const withItem = (item: Record<string, unknown>) => ({ name: "N", phases: [{ items: [item] }] });
  const max = (limit: ProfileLimit) => profileLimits[limit];

  // Each row: the largest document within the limit, then the smallest past it.
  it.each<[string, (over: number) => unknown, ExceededLimit]>([
    [
      "phases",
      (over) => ({ name: "N", phases: phasesOf(max("phases") + over) }),
      { limit: "phases", max: 100 },
    ],
    [
      "items in a phase",
      (over) => ({ name: "N", phases: [{ lines: items(max("itemsPerPhase") + over) }] }),
      { limit: "itemsPerPhase", max: 200 },
    ],
    [
      "items in all",
      (over) => ({ name: "N", phases: [...phasesOf(10, 200), { items: items(over) }] }),
      { limit: "items", max: 2000 },
    ],
    [
      "a name",
      (over) => ({ name: text(max("shortText") + over), phases }),
      { limit: "shortText", max: 200, field: "name" },
    ],
    [
      "an identity field",
      (over) => ({ name: "N", author: text(200 + over), phases }),
      { limit: "shortText", max: 200, field: "author" },
    ],
    [
      "a phase's id",
      (over) => ({ name: "N", phases: [{ id: text(200 + over) }] }),
      { limit: "shortText", max: 200, field: "id" },
    ],
    [
      "a label",
      (over) => withItem({ label: text(200 + over) }),
      { limit: "shortText", max: 200, field: "label" },
    ],
    [
      "an action",
      (over) => withItem({ action: text(max("longText") + over) }),
      { limit: "longText", max: 2000, field: "action" },
    ],
    [
      "a text inside a rule",
      (over) => withItem({ autoCheck: { variable: text(200 + over), op: "truthy" } }),
      { limit: "shortText", max: 200, field: "autoCheck" },
    ],
    [
      "a member name inside a rule",
      (over) => withItem({ autoCheck: { [text(200 + over)]: 1 } }),
      { limit: "shortText", max: 200, field: "autoCheck" },
    ],
    [
      "a rule's nesting",
      (over) => withItem({ autoCheck: ruleNested(max("ruleDepth") + over) }),
      { limit: "ruleDepth", max: 18 },
    ],
    [
      "a rule's values",
      (over) => withItem({ autoCheck: Array.from({ length: max("ruleValues") - 1 + over }) }),
      { limit: "ruleValues", max: 512 },
    ],
    [
      "the text",
      (over) => {
        const json = JSON.stringify({ name: "N", phases });
        return json + " ".repeat(max("text") - json.length + over);
      },
      { limit: "text", max: 2_000_000 },
    ],
  ])("on %s: takes the limit, refuses one more", (_case, document, exceeded) => {
    expect(parseProfile(document(0)).ok).toBe(true);
    expect(parseProfile(document(1))).toEqual({ ok: false, errors: [], exceeded });
  });

  it("refuses a rule nested 100,000 deep, from text as from a value", () => {
    const json = `{"name":"N","phases":[{"items":[{"autoCheck":${"[".repeat(100_000)}${"]".repeat(100_000)}}]}]}`;
    const refused = { ok: false, errors: [], exceeded: { limit: "ruleDepth", max: 18 } };
    expect(parseProfile(json)).toEqual(refused);
    expect(parseProfile(JSON.parse(json))).toEqual(refused);
  });

  it("reads blank texts as absent before measuring them", () => {
    const blank = " ".repeat(300);
    expect(
      parsed({ name: "N", id: blank, phases: [{ name: blank, items: [{ label: blank }] }] }),
    ).toMatchObject({ id: "n", phases: [{ name: "Phase 1", items: [{ label: "" }] }] });
  });
});

describe("parseProfile and the profile's own variables", () => {
  const withVariables = (...variables: unknown[]) => ({ name: "N", variables, phases });
  const fuel = (members: object) => ({ key: "fuel", ...members });
  const refused = (limit: ProfileLimit, field?: string) => ({
    ok: false,
    errors: [],
    exceeded: { limit, max: profileLimits[limit], ...(field === undefined ? {} : { field }) },
  });
  const many = Array.from({ length: 1001 }, (_, n) => ({ key: `v${n}`, xplane: "sim/v" }));

  it.each<[string, unknown[], ReturnType<typeof refused>]>([
    ["1,001 variables", many, refused("variables")],
    ["an empty key", [{ key: "" }], refused("variableKey", "")],
    ["no key", [{ xplane: "sim/v" }], refused("variableKey", "")],
    ["a variable that is a text", ["fuel"], refused("variableKey", "")],
    ["a key of 65", [{ key: "k".repeat(65) }], refused("variableKey", `${"k".repeat(63)}…`)],
    ["a key with a space", [{ key: "fuel left" }], refused("variableKey", "fuel left")],
    ["a key with an accent", [{ key: "débit" }], refused("variableKey", "débit")],
    ["a standard key", [{ key: "gear.down" }], refused("variableKey", "gear.down")],
    ["a key given twice", [fuel({}), fuel({ msfs: "FUEL" })], refused("variableKey", "fuel")],
    ["a long label", [fuel({ label: "x".repeat(201) })], refused("shortText", "label")],
    ["a long unit", [fuel({ unit: "x".repeat(201) })], refused("shortText", "unit")],
    ...["sim/fuel left", "sim/fuel[x]", "sim/fuel[0", "sim/[0]fuel", "sim/é", "x".repeat(400)].map(
      (xplane): [string, unknown[], ReturnType<typeof refused>] => [
        `the X-Plane address ${xplane.slice(0, 20)}`,
        [fuel({ xplane })],
        refused("xplaneAddress", "fuel"),
      ],
    ),
    ...[
      "PLANE ALTITUDE|",
      "A:PLANE ALTITUDE",
      "FUEL:x",
      "L:",
      "FUEL|gallons é",
      "X".repeat(256),
    ].map((msfs): [string, unknown[], ReturnType<typeof refused>] => [
      `the MSFS address ${msfs.slice(0, 20)}`,
      [fuel({ msfs })],
      refused("msfsAddress", "fuel"),
    ]),
  ])("refuses %s", (_case, variables, refusal) => {
    expect(parseProfile(withVariables(...variables))).toEqual(refusal);
  });

  it("reads them as written, leaves out what says nothing, and gives them back after export", () => {
    const written = [
      {
        msfs: "FUEL TANK LEFT MAIN QUANTITY:1|gallons",
        unit: "gal",
        xplane: "sim/flightmodel/weight/m_fuel[0]",
        label: "Left tank",
        key: "fuel.left",
      },
      { key: "k".repeat(64), xplane: "x".repeat(399), msfs: `L:${"X".repeat(253)}` },
      { key: "apu_1-b", msfs: "L:A32NX_APU_N|percent", label: " ", note: "dropped", unit: 3 },
      { key: "later" },
    ];
    const profile = parsed({ name: "N", phases, variables: written });
    const read = [
      ...written.slice(0, 2),
      { key: "apu_1-b", msfs: "L:A32NX_APU_N|percent" },
      { key: "later" },
    ];
    expect(profile.variables).toEqual(read);
    const text = profileText(profile);
    expect(text.indexOf('"variables"')).toBeLessThan(text.indexOf('"phases"'));
    expect(Object.keys(JSON.parse(text).variables[0])).toEqual([
      "key",
      "label",
      "unit",
      "xplane",
      "msfs",
    ]);
    expect(parsed(text)).toEqual(profile);
  });

  it("ignores a member that is no list", () => {
    expect(parsed({ name: "N", phases, variables: { key: "fuel" } })).not.toHaveProperty(
      "variables",
    );
  });
});

describe("parseProfile and notes", () => {
  it("keeps an item's kind when it is a note, after its texts, and leaves any other out", () => {
    const items = [
      {
        autoCheck: { variable: "gear.down", op: "truthy" },
        kind: "note",
        label: "Limits",
        id: "n",
      },
      { id: "h", label: "Heading", kind: "heading" },
      { id: "s", label: "Step", kind: null },
    ];
    const profile = parsed({ name: "N", phases: [{ items }] });
    const text = profileText(profile);
    expect(Object.keys(JSON.parse(text).phases[0].items[0])).toEqual([
      "id",
      "label",
      "action",
      "kind",
      "autoCheck",
    ]);
    expect(profile.phases[0].items.map((item) => item.kind)).toEqual([
      "note",
      undefined,
      undefined,
    ]);
    expect(parsed(text)).toEqual(profile);
    expect(readStoredProfile(JSON.parse(text))).toEqual(profile);
  });

  it("writes a profile without notes as before: no kind anywhere", () => {
    for (const profile of defaultAircraft) expect(profileText(profile)).not.toContain('"kind"');
  });
});

describe("parseProfile and members that name a prototype", () => {
  const text =
    '{"name": "N", "phases": [{"id": "p", "items": [{"id": "i", "autoCheck": {"__proto__": {"variable": "gear.down", "op": "truthy"}, "constructor": {"prototype": 1}, "value": [{"prototype": 2, "x": 3}], "op": "eq", "variable": "parkingBrake"}}]}]}';

  it("leaves them out of rules, at every level, and keeps everything else", () => {
    const rule = parsed(text).phases[0].items[0].autoCheck!;
    expect(JSON.stringify(rule)).toBe('{"value":[{"x":3}],"op":"eq","variable":"parkingBrake"}');
    expect(Object.getPrototypeOf(rule)).toBe(Object.prototype);
  });

  it("gives the same profile back after export and import", () => {
    const once = parsed(text);
    expect(parsed(profileText(once))).toEqual(once);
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

describe("a profile's extra match entries", () => {
  const base = { name: "N", id: "n", phases };

  it("are read without what is not a text or is blank, and written back as they are", () => {
    const profile = parsed({ ...base, match: ["B38M", 7, " ", "Zibo"] });
    expect(profile.match).toEqual(["B38M", "Zibo"]);
    expect(parsed(profileText(profile))).toEqual(profile);
    expect(readStoredProfile(profile)).toEqual(profile);
  });

  it("are left out of a profile that has none", () => {
    expect(profileText(parsed(base))).not.toContain("match");
  });

  it.each<[string, string[], ExceededLimit]>([
    ["too many", Array(65).fill("B738"), { limit: "matchEntries", max: 64 }],
    ["one too long", ["x".repeat(201)], { limit: "shortText", max: 200, field: "match" }],
  ])("are refused when %s", (_name, match, exceeded) => {
    expect(parseProfile({ ...base, match })).toEqual({ ok: false, errors: [], exceeded });
    expect(readStoredProfile({ schemaVersion: 1, ...base, match })).toBeUndefined();
  });
});
