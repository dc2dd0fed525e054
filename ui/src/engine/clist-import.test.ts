import { afterEach, describe, expect, it } from "vitest";
import { clistFixture, clistFixtureFacts } from "../../../bench/engine/clist-fixture";
import { catalogue } from "../catalogue/catalogue.svelte";
import { evaluateAutoCheck } from "./autocheck";
import { parseClist } from "./clist-import";
import { looksLikeClist } from "./clist-lines";
import { variableKeys } from "./clist-variables";
import { readStoredProfile } from "./limits";
import type { AircraftProfile, AutoCheck, ChecklistItem } from "./profile";

afterEach(() => catalogue.setLanguage("en"));

function read(text: string, fileName = "B738_clist.txt") {
  const reading = parseClist(text, fileName);
  if (!reading.profile) throw new Error(`refused: ${reading.exceeded.limit}`);
  return reading;
}

/** Each item as [label, action, kind], the kind "item" for a step to tick. */
const itemsOf = (profile: AircraftProfile) =>
  profile.phases.flatMap((phase) =>
    phase.items.map((item) => [item.label, item.action, item.kind ?? "item"]),
  );

/** The rule of the only item of a file holding that condition, on dataref "sim/a" and "sim/b". */
function ruleOf(condition: string): { rule: AutoCheck | undefined; report: string[] } {
  const { profile, report } = read(`sw_item:Item:${condition}`);
  const item: ChecklistItem = profile.phases[0].items[0];
  return { rule: item.autoCheck, report: report.map((line) => line.message) };
}

/** `depth` groups inside one another, "||" and "&&" in turn so that none merges with the next. */
const nested = (depth: number): string =>
  depth === 0 ? "(sim/b:1)" : `(sim/a:>${depth})${depth % 2 ? "||" : "&&"}(${nested(depth - 1)})`;

const equal = (variable: string, low: number, high: number) => ({
  variable,
  op: "between",
  value: [low, high],
});

describe("the directives", () => {
  it.each<[string, string, (string | undefined)[][]]>([
    ["an item with its right text", "sw_item:Battery|ON", [["Battery", "ON", "item"]]],
    ["an item without one says CHECK", "sw_item:  Doors  ", [["Doors", "CHECK", "item"]]],
    ["an empty right text says CHECK", "sw_item:Doors|:", [["Doors", "CHECK", "item"]]],
    ["a muted item", "@sw_item:Beacon|ON", [["Beacon", "ON", "item"]]],
    ["a muted item, blanks around", "  @ sw_item : Beacon|ON", [["Beacon", "ON", "item"]]],
    [
      "an item ticked by its rule only",
      "sw_iteminfo:Gear|DOWN:sim/a:1",
      [["Gear", "DOWN", "item"]],
    ],
    [
      "coloured texts without their marks",
      "sw_item_c:\\red\\Fuel\\\\ pumps|\\green\\ON",
      [["Fuel pumps", "ON", "item"]],
    ],
    ["a line of text", "sw_itemvoid:--- LIMITS ---", [["--- LIMITS ---", "", "note"]]],
    ["a line of text with colons", "sw_itemvoid:Vr: 140 kt|V2", [["Vr: 140 kt", "V2", "note"]]],
    ["an empty line of text", "sw_itemvoid:", [["", "", "note"]]],
    [
      "a coloured line of text",
      "sw_itemvoid_c:\\red\\Caution|\\red\\MAX 250",
      [["Caution", "MAX 250", "note"]],
    ],
    ["a remark", "sw_remark:Well flown!", [["Well flown!", "", "note"]]],
    ["a Cyrillic label", "sw_item:Стояночный тормоз|ВКЛ", [["Стояночный тормоз", "ВКЛ", "item"]]],
    ["tabs inside a label", "sw_item:Fuel\t\tpumps|ON", [["Fuel\t\tpumps", "ON", "item"]]],
    [
      "directives that shape the display",
      "sw_show:sim/a:1\nsw_continue\nsw_continue:Next:sim/a:1\nsw_rcolsize:150\nsw_define_colour:red:1,0,0",
      [],
    ],
  ])("%s", (_case, text, items) => {
    const { profile, report } = read(`sw_checklist:Start\n${text}`);
    expect(itemsOf(profile)).toEqual(items);
    expect(report).toEqual([]);
  });

  it("makes a phase of each checklist in file order, named by its title, not its menu name", () => {
    const { profile } = read(
      "sw_item:Before any list\nsw_checklist:Preflight:Main menu\nsw_item:A\nsw_checklist:Taxi\nsw_checklist:\nsw_item:B",
    );
    expect(profile.phases.map(({ id, name, items }) => [id, name, items.length])).toEqual([
      ["phase-1", "Phase 1", 1],
      ["phase-2", "Preflight", 1],
      ["phase-3", "Taxi", 0],
      ["phase-4", "Phase 4", 1],
    ]);
    expect(profile.phases[1].items[0].id).toBe("item-1");
  });

  it.each([
    [
      "the first checklist's title",
      "sw_item:A\nsw_checklist:Élan 2 walkaround",
      "B738_clist.txt",
      "Élan 2 walkaround",
      "elan-2-walkaround",
    ],
    ["the file's name without _clist", "sw_item:A", "/planes/B738_clist.txt", "B738", "b738"],
    ["a bare clist.txt's stem", "sw_item:A", "clist.txt", "clist", "clist"],
    [
      "a title with no Latin letter",
      "sw_checklist:Перед запуском",
      "x.txt",
      "Перед запуском",
      "imported-aircraft",
    ],
  ])("names the profile by %s", (_case, text, fileName, name, id) => {
    const { profile } = read(text, fileName);
    expect([profile.name, profile.id]).toEqual([name, id]);
  });

  it("counts what it passes over in the summary, in the pilot's language", () => {
    const text =
      "sw_checklist:A\nsw_item:B:sim/a:1\nsw_itemvoid:C\nsw_continue\nsw_continue\nsw_show:sim/a:1";
    expect(read(text).summary).toBe(
      "B738_clist.txt: checklists: 1; items: 1, ticking themselves: 1; notes: 1. Passed over: sw_continue × 2, sw_show × 1.",
    );
    catalogue.setLanguage("fr");
    expect(read(text).summary).toBe(
      "B738_clist.txt : check-lists : 1 ; items : 1, qui se cochent seuls : 1 ; notes : 1. Ignorés : sw_continue × 2, sw_show × 1.",
    );
  });
});

describe("the lines", () => {
  it.each([
    ["\\n", "\n"],
    ["\\r\\n", "\r\n"],
    ["\\r", "\r"],
    ["\\n\\r", "\n\r"],
  ])("ends lines at %s, a byte-order mark and comments aside", (_case, end) => {
    const text = [
      "\ufeffsw_checklist:A",
      "# sw_item:commented out",
      "",
      "  ",
      "sw_item:B",
      "garbage",
    ];
    const { profile, report } = read(text.join(end));
    expect(itemsOf(profile)).toEqual([["B", "CHECK", "item"]]);
    expect(profile.phases[0].name).toBe("A");
    expect(report.map((line) => line.line)).toEqual([6]);
  });

  it("names each line it cannot read, in the pilot's language, and imports the rest", () => {
    catalogue.setLanguage("fr");
    const text =
      "sw_checklist:A\nsw_item:B\nthis is not a directive\nsw_items:C\nsw_item\nsw_item:D";
    const { profile, report } = read(text);
    expect(itemsOf(profile).map(([label]) => label)).toEqual(["B", "D"]);
    expect(report).toEqual([
      {
        line: 3,
        message: "ligne hors du format des fichiers de check-lists : « this is not a directive »",
      },
      { line: 4, message: "ligne hors du format des fichiers de check-lists : « sw_items:C »" },
      { line: 5, message: "« sw_item » sans deux-points ni texte" },
    ]);
  });

  it.each([
    ["a checklist", "sw_checklist:Start\nsw_item:A", true],
    ["a muted item alone", "  @sw_item:A", true],
    ["a JSON profile", '{\n  "name": "sw_item:A",\n  "phases": []\n}', false],
    ["prose", "Checklist for the B738\nsw_items are lines", false],
  ])("tells %s by its content: %s", (_case, text, clist) => {
    expect(looksLikeClist(text)).toBe(clist);
  });
});

describe("the conditions", () => {
  it.each<[string, string, unknown]>([
    ["a value", "sim/a:1", equal("a", 0.999999, 1.000001)],
    ["= a value", "sim/a:=0.1", equal("a", 0.099999, 0.100001)],
    [
      "a large value, within a millionth of it",
      "sim/a:1013.25",
      equal("a", 1013.24898675, 1013.25101325),
    ],
    [
      "! a value",
      "sim/a:!0",
      {
        op: "any",
        rules: [
          { variable: "a", op: "lt", value: -0.000001 },
          { variable: "a", op: "gt", value: 0.000001 },
        ],
      },
    ],
    ["<", "sim/a:<1", { variable: "a", op: "lt", value: 1 }],
    [">", "sim/a:>0.5", { variable: "a", op: "gt", value: 0.5 }],
    ["<=", "sim/a:<=-2", { variable: "a", op: "le", value: -2 }],
    [">=", "sim/a:>=1e3", { variable: "a", op: "ge", value: 1000 }],
    ["a|b", "sim/a:10|20", { variable: "a", op: "between", value: [10, 20] }],
    ["an array element", "sim/a[3]:>1", { variable: "a.3", op: "gt", value: 1 }],
    ["arithmetic folded", "sim/a:>((1+2)*3)**2/2-.5", { variable: "a", op: "gt", value: 40 }],
    [
      "functions and casts folded",
      "sim/a:>round(2.5)+step(-1)+(float)closer_than(1,2,3)",
      { variable: "a", op: "gt", value: 4 },
    ],
    ["a negative round", "sim/a:<round(-2.5)", { variable: "a", op: "lt", value: -3 }],
    [
      "&& and ||",
      "(sim/a:>1)&&((sim/b:<2)||(sim/b:>8))",
      {
        op: "all",
        rules: [
          { variable: "a", op: "gt", value: 1 },
          {
            op: "any",
            rules: [
              { variable: "b", op: "lt", value: 2 },
              { variable: "b", op: "gt", value: 8 },
            ],
          },
        ],
      },
    ],
    [
      "&& chained, without parentheses",
      "sim/a:>1 && sim/b:<2 && sim/a:<5",
      {
        op: "all",
        rules: [
          { variable: "a", op: "gt", value: 1 },
          { variable: "b", op: "lt", value: 2 },
          { variable: "a", op: "lt", value: 5 },
        ],
      },
    ],
    [
      "|| around a !",
      "(sim/a:!1)||(sim/b:>2)",
      {
        op: "any",
        rules: [
          { variable: "a", op: "lt", value: 0.999999 },
          { variable: "a", op: "gt", value: 1.000001 },
          { variable: "b", op: "gt", value: 2 },
        ],
      },
    ],
    ["the second form", ":({sim/a} >= 2*2)", { variable: "a", op: "ge", value: 4 }],
    [
      "the second form, joined",
      ":({sim/a[1]} == 1) && (({sim/b} != 2) || (3 < {sim/b}))",
      {
        op: "all",
        rules: [
          equal("a.1", 0.999999, 1.000001),
          {
            op: "any",
            rules: [
              { variable: "b", op: "lt", value: 1.999998 },
              { variable: "b", op: "gt", value: 2.000002 },
              { variable: "b", op: "gt", value: 3 },
            ],
          },
        ],
      },
    ],
    ["the second form, a cast", ":((int){sim/a} < (1+1))", { variable: "a", op: "lt", value: 2 }],
    ["a comment after it", "sim/a:>1 # engines running", { variable: "a", op: "gt", value: 1 }],
  ])("%s", (_case, condition, rule) => {
    expect(ruleOf(condition)).toEqual({ rule, report: [] });
  });

  it.each([
    ["hysteresis", "sim/a:10:20", "“a:b” (first past a, then b) has no rule to match"],
    ["+>", "sim/a:+>5", "“+>” looks at the change since the item came up, which no rule can"],
    ["-<", "sim/a:-<5", "“-<” looks at the change since the item came up, which no rule can"],
    [
      "><",
      "(sim/b:1)&&(sim/a:><5)",
      "“><” looks at the change since the item came up, which no rule can",
    ],
    [
      "a dataref on the right",
      "sim/a:{sim/b}+1",
      "the value compared reads a dataref, which no rule can",
    ],
    [
      "a constant on the left",
      "1:closer_than({sim/a},{sim/b},10)",
      "the value compared reads a dataref, which no rule can",
    ],
    [
      "two datarefs compared",
      ":({sim/a} > {sim/b})",
      "the value compared reads a dataref, which no rule can",
    ],
    ["constants only", ":(1 == 1)", "the condition compares numbers only"],
    ["a division by zero", "sim/a:>1/0", "the value compared is not a finite number"],
    ["an unknown function", "sim/a:floor(2)", "unknown function “floor”"],
    [
      "a dataref X-Plane cannot be asked for",
      "sim/my dataref:1",
      "“sim/my dataref” is not a dataref X-Plane can be asked for",
    ],
    ["text it cannot read", "sim/a:>(1+", "condition cut short"],
    ["text it cannot read, named", "(sim/a:1))sim/b", "condition not understood near “)sim/b”"],
    [
      "a group wider than 64",
      Array.from({ length: 65 }, (_, n) => `(sim/a:>${n})`).join("&&"),
      "the condition holds more than 64 comparisons in a group, or groups nested more than 8 deep",
    ],
    [
      "groups nested deeper than 8",
      nested(9),
      "the condition holds more than 64 comparisons in a group, or groups nested more than 8 deep",
    ],
  ])("keeps the item without its rule for %s, and says why", (_case, condition, why) => {
    expect(ruleOf(condition)).toEqual({
      rule: undefined,
      report: [`${why}: the item is kept, to be ticked by hand`],
    });
  });

  it("makes one variable of each dataref its rules read, X-Plane's address beside it", () => {
    const { profile } = read(
      "sw_item:A:(sim/cockpit/beacon_on:1)&&(laminar/B738/beacon_on:1)\nsw_item:B:sim/cockpit/beacon_on:0\nsw_item:C:sim/x[2]:+>1\nsw_show:sim/y:1",
    );
    expect(profile.variables).toEqual([
      { key: "cockpit.beacon_on", xplane: "sim/cockpit/beacon_on" },
      { key: "B738.beacon_on", xplane: "laminar/B738/beacon_on" },
    ]);
  });

  it("ticks on the value X-Plane sends for the one written, as a 32-bit float", () => {
    const { profile } = read(
      "sw_item:A:sim/a:0.1\nsw_item:B:sim/a:1013.2\nsw_item:C:sim/a:!0.3\nsw_item:D:sim/a:29.92",
    );
    const [a, b, c, d] = profile.phases[0].items.map((item) => item.autoCheck);
    const sent = (value: number) => ({ a: Math.fround(value) });
    expect([
      evaluateAutoCheck(a, sent(0.1)),
      evaluateAutoCheck(b, sent(1013.2)),
      evaluateAutoCheck(c, sent(0.3)),
      evaluateAutoCheck(d, sent(29.92)),
      evaluateAutoCheck(a, { a: 0.1002 }),
      evaluateAutoCheck(c, { a: 0.3002 }),
    ]).toEqual([true, true, false, true, false, true]);
  });
});

describe("the variables' keys", () => {
  it.each<[string, string[], string[]]>([
    ["the last part", ["sim/cockpit2/switches/beacon_on"], ["beacon_on"]],
    ["an element's index", ["sim/a/mixture[0]", "sim/a/mixture[1]"], ["mixture.0", "mixture.1"]],
    [
      "parts enough to tell them apart",
      ["sim/a/x/on", "sim/b/x/on", "sim/c/y/on"],
      ["a.x.on", "b.x.on", "y.on"],
    ],
    [
      "a standard variable's name passed over",
      ["acme/brakes/parkingBrake"],
      ["brakes.parkingBrake"],
    ],
    ["characters a key refuses", ["sim/é:t/x y", "sim/a/x_y"], ["_t.x_y", "a.x_y"]],
    ["a name longer than a key", [`sim/${"x".repeat(70)}`], [`${"x".repeat(62)}-2`]],
    ["the same ends made alike", ["a/b.c", "x/b/c", "y/c"], ["b.c", "x.b.c", "y.c"]],
  ])("%s", (_case, addresses, keys) => {
    expect([...variableKeys(addresses).values()]).toEqual(keys);
  });

  it("gives the same keys whatever the order the datarefs come in", () => {
    const addresses = ["sim/a/x/on", "sim/b/x/on", "sim/c/on", "sim/d[1]", "sim/e/d[1]"];
    const keys = variableKeys(addresses);
    expect(variableKeys([...addresses].reverse())).toEqual(new Map([...keys].reverse()));
  });
});

describe("the limits", () => {
  it("cuts a text longer than a field may be, and says so", () => {
    const { profile, report } = read(
      `sw_checklist:A\nsw_item:${"x".repeat(250)}|${"y".repeat(2100)}`,
    );
    const [item] = profile.phases[0].items;
    expect([item.label.length, item.action.length, item.label.at(-1)]).toEqual([200, 2000, "…"]);
    expect(report).toEqual([
      { line: 2, message: "label cut to 200 characters" },
      { line: 2, message: "right-hand text cut to 2000 characters" },
    ]);
  });

  it.each([
    ["101 checklists", "sw_checklist:A\nsw_item:B\n".repeat(101), "phases"],
    ["201 items in one", `sw_checklist:A\n${"sw_item:B\n".repeat(201)}`, "itemsPerPhase"],
    [
      "1,001 datarefs",
      Array.from(
        { length: 11 },
        (_, list) =>
          `sw_checklist:L\n${Array.from({ length: 91 }, (_, n) => `sw_item:I:sim/d${list * 91 + n}:1`).join("\n")}`,
      ).join("\n"),
      "variables",
    ],
  ])("refuses a file of %s, as any import", (_case, text, limit) => {
    expect(parseClist(text, "big.txt").exceeded?.limit).toBe(limit);
  });

  it("imports the largest public files' size whole: 160 KB, 54 checklists, 426 datarefs", () => {
    const text = clistFixture();
    expect(new TextEncoder().encode(text).length).toBeGreaterThanOrEqual(clistFixtureFacts.bytes);
    const { profile, report } = read(text);
    const items = profile.phases.flatMap((phase) => phase.items);
    const steps = items.filter((item) => item.kind !== "note");
    const lines = text.split("\r\n");
    const count = (form: RegExp) => lines.filter((line) => form.test(line)).length;
    expect({
      phases: profile.phases.length,
      variables: profile.variables?.length,
      steps: steps.length,
      notes: items.length - steps.length,
      ticking: steps.filter((item) => item.autoCheck).length,
      report: report.length,
    }).toEqual({
      phases: clistFixtureFacts.checklists,
      variables: clistFixtureFacts.datarefs,
      steps: count(/^@?sw_item(info)?:/),
      notes: count(/^sw_(itemvoid|itemvoid_c|remark):/),
      ticking: count(/^@?sw_item(info)?:[^:]*:/) - clistFixtureFacts.withoutRule,
      report: clistFixtureFacts.withoutRule,
    });
    // What the store keeps is what was imported.
    expect(readStoredProfile(profile)).toEqual(profile);
  });
});
