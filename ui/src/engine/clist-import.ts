// Reading a community checklist file (clist.txt) as a profile. Each checklist becomes a phase,
// each item an item, each line of text a note; a condition becomes a rule on the profile's own
// variables, one per dataref. What cannot be read or has no rule to match is named, line by line,
// in the pilot's language, and the rest comes in. The import limits apply as to any import.

import { catalogue, type MessageKey, type MessageValues } from "../catalogue/catalogue.svelte";
import {
  compoundLimits,
  type AircraftProfile,
  type AutoCheck,
  type ChecklistItem,
} from "./profile";
import { readCondition } from "./clist-condition";
import { readClistLines, type ClistDirective, type DirectiveLine } from "./clist-lines";
import { ruleOfCondition, type ConditionProblem } from "./clist-rules";
import { variableKeys } from "./clist-variables";
import { ruleLeaves } from "./autocheck";
import { slugify } from "./import";
import {
  checkCounts,
  checkProfileTexts,
  checkVariables,
  isXplaneAddress,
  LimitError,
  profileLimits,
  type ExceededLimit,
} from "./limits";

/** One line of the file the pilot should know about, from 1, and what about it. */
export interface ClistReportLine {
  line: number;
  message: string;
}

export type ClistReading =
  | {
      profile: AircraftProfile;
      report: ClistReportLine[];
      /** What came in, and which directives were passed over; one or two sentences. */
      summary: string;
      exceeded?: undefined;
    }
  | { profile?: undefined; report: []; summary?: undefined; exceeded: ExceededLimit };

/** Directives that shape how the checklists show or follow one another, which ours decide. */
const passedOver: readonly ClistDirective[] = [
  "sw_show",
  "sw_continue",
  "sw_rcolsize",
  "sw_define_colour",
];

/** An item as read, its rule naming datarefs by address until the variables have keys. */
interface ReadItem {
  line: number;
  label: string;
  action: string;
  note: boolean;
  rule?: AutoCheck;
}

interface ReadPhase {
  name: string;
  items: ReadItem[];
}

export function parseClist(text: string, fileName: string): ClistReading {
  if (text.length > profileLimits.text)
    return { report: [], exceeded: { limit: "text", max: profileLimits.text } };
  const reading = new ClistFile();
  for (const line of readClistLines(text)) {
    if ("unread" in line) reading.unread(line.line, line.unread);
    else reading.take(line);
  }
  try {
    return reading.result(fileName);
  } catch (error) {
    if (error instanceof LimitError) return { report: [], exceeded: error.exceeded };
    throw error;
  }
}

class ClistFile {
  #phases: ReadPhase[] = [];
  #firstTitle: string | undefined;
  #report: ClistReportLine[] = [];
  #passedOver = new Map<ClistDirective, number>();

  unread(line: number, content: string): void {
    const shown = content.trim();
    this.#tell(line, "import.clist.unread", {
      text: shown.length > 40 ? `${shown.slice(0, 40)}…` : shown,
    });
  }

  take({ line, directive, text }: DirectiveLine): void {
    if (passedOver.includes(directive)) {
      this.#passedOver.set(directive, (this.#passedOver.get(directive) ?? 0) + 1);
      return;
    }
    if (text === undefined) {
      this.#tell(line, "import.clist.noText", { directive });
      return;
    }
    switch (directive) {
      case "sw_checklist":
        return this.#checklist(line, text);
      case "sw_item":
      case "sw_item_c":
      case "sw_iteminfo":
        return this.#item(line, text, directive === "sw_item_c");
      default:
        return this.#note(line, text, directive === "sw_itemvoid_c");
    }
  }

  /** A title, then an optional menu name after a colon, which our phase list replaces. */
  #checklist(line: number, text: string): void {
    const title = this.#cut(line, before(text, ":").trim(), "shortText", "import.clist.cutTitle");
    this.#firstTitle ??= title || undefined;
    this.#phases.push({ name: title || `Phase ${this.#phases.length + 1}`, items: [] });
  }

  /** "Label|Right text:condition"; neither text may hold a colon, which starts the condition. */
  #item(line: number, text: string, coloured: boolean): void {
    const colon = text.indexOf(":");
    const item = this.#texts(line, colon < 0 ? text : text.slice(0, colon), coloured, "CHECK");
    const condition = colon < 0 ? "" : text.slice(colon + 1);
    if (condition.trim() !== "") item.rule = this.#rule(line, condition);
    this.#phase().items.push(item);
  }

  /** Lines that are only read: the whole text is shown, colons and all. */
  #note(line: number, text: string, coloured: boolean): void {
    this.#phase().items.push({ ...this.#texts(line, text, coloured, ""), note: true });
  }

  /** The label before "|", the right-hand text after it (or `fallback`), colour marks removed. */
  #texts(line: number, text: string, coloured: boolean, fallback: string): ReadItem {
    const bar = text.indexOf("|");
    const plain = (part: string) => (coloured ? withoutColours(part) : part).trim();
    const label = plain(bar < 0 ? text : text.slice(0, bar));
    const action = bar < 0 ? "" : plain(text.slice(bar + 1));
    return {
      line,
      label: this.#cut(line, label, "shortText", "import.clist.cutLabel"),
      action: this.#cut(line, action || fallback, "longText", "import.clist.cutAction"),
      note: false,
    };
  }

  #rule(line: number, text: string): AutoCheck | undefined {
    const read = readCondition(text);
    if (!read.ok) {
      const why =
        read.near === ""
          ? catalogue.text("import.clist.conditionEnd")
          : catalogue.text("import.clist.condition", { near: read.near });
      this.#withoutRule(line, why);
      return undefined;
    }
    const mapped = ruleOfCondition(read.condition);
    if (mapped.ok) return mapped.rule;
    this.#withoutRule(line, problemText(mapped.problem));
    return undefined;
  }

  /** The phase items go to; items before any checklist get one of their own. */
  #phase(): ReadPhase {
    if (this.#phases.length === 0) this.#phases.push({ name: "Phase 1", items: [] });
    return this.#phases[this.#phases.length - 1];
  }

  /** The profile, its variables the datarefs its rules read in the order first read. */
  result(fileName: string): ClistReading {
    const items = this.#phases.flatMap((phase) => phase.items);
    for (const item of items) this.#checkAddresses(item);
    const addresses = [
      ...new Set(
        items.flatMap((item) =>
          item.rule ? ruleLeaves(item.rule).map((leaf) => leaf.variable) : [],
        ),
      ),
    ];
    const keys = variableKeys(addresses);
    const variables = addresses.map((address) => ({ key: keys.get(address)!, xplane: address }));
    checkCounts(this.#phases.map((phase) => phase.items.length));
    checkVariables(variables);

    const name = this.#firstTitle ?? nameOfFile(fileName).slice(0, profileLimits.shortText);
    const phases = this.#phases.map((phase, at) => ({
      id: `phase-${at + 1}`,
      name: phase.name,
      items: phase.items.map((item, position) => profileItem(item, position, keys)),
    }));
    const profile = {
      schemaVersion: 1,
      id: slugify(name) || "imported-aircraft",
      name,
    } as AircraftProfile;
    if (variables.length > 0) profile.variables = variables;
    profile.phases = phases.length > 0 ? phases : [{ id: "phase-1", name: "Phase 1", items: [] }];
    checkProfileTexts(profile);

    const report = this.#report.sort((a, b) => a.line - b.line);
    return { profile, report, summary: this.#summary(fileName || name, items) };
  }

  /** A rule reading a dataref X-Plane cannot be asked for is dropped, and the line named. */
  #checkAddresses(item: ReadItem): void {
    if (!item.rule) return;
    const refused = ruleLeaves(item.rule).find((leaf) => !isXplaneAddress(leaf.variable));
    if (!refused) return;
    item.rule = undefined;
    this.#withoutRule(
      item.line,
      catalogue.text("import.clist.address", { dataref: refused.variable.slice(0, 80) }),
    );
  }

  #summary(file: string, items: readonly ReadItem[]): string {
    const notes = items.filter((item) => item.note).length;
    const counts = {
      file,
      checklists: this.#phases.length,
      items: items.length - notes,
      rules: items.filter((item) => item.rule).length,
      notes,
    };
    const sentences = [catalogue.text("import.clist.summary", counts)];
    if (this.#passedOver.size > 0) {
      const directives = [...this.#passedOver].map(([name, count]) => `${name} × ${count}`);
      sentences.push(
        catalogue.text("import.clist.passedOver", { directives: directives.join(", ") }),
      );
    }
    return sentences.join(" ");
  }

  /** The text, or its beginning when longer than the limit, the line then named. */
  #cut(
    line: number,
    text: string,
    limit: "shortText" | "longText",
    message: "import.clist.cutLabel" | "import.clist.cutAction" | "import.clist.cutTitle",
  ): string {
    const max = profileLimits[limit];
    if (text.length <= max) return text;
    this.#tell(line, message, { max });
    return `${text.slice(0, max - 1)}…`;
  }

  #withoutRule(line: number, reason: string): void {
    this.#tell(line, "import.clist.withoutRule", { reason });
  }

  #tell(line: number, key: MessageKey, values: MessageValues): void {
    this.#report.push({ line, message: catalogue.text(key, values) });
  }
}

function problemText(problem: ConditionProblem): string {
  switch (problem.kind) {
    case "hysteresis":
    case "datarefValue":
    case "constant":
    case "notFinite":
      return catalogue.text(`import.clist.${problem.kind}`);
    case "change":
      return catalogue.text("import.clist.change", { op: problem.op });
    case "unknownFunction":
      return catalogue.text("import.clist.unknownFunction", { name: problem.name });
    case "tooLarge":
      return catalogue.text("import.clist.tooLarge", compoundLimits);
  }
}

function profileItem(item: ReadItem, position: number, keys: ReadonlyMap<string, string>) {
  const made: ChecklistItem = {
    id: `item-${position + 1}`,
    label: item.label,
    action: item.action,
  };
  if (item.note) made.kind = "note";
  else if (item.rule) made.autoCheck = withKeys(item.rule, keys);
  return made;
}

/** The rule with each dataref's address replaced by its variable's key. */
function withKeys(rule: AutoCheck, keys: ReadonlyMap<string, string>): AutoCheck {
  if ("rules" in rule)
    return { op: rule.op, rules: rule.rules.map((inner) => withKeys(inner, keys)) };
  return { ...rule, variable: keys.get(rule.variable)! };
}

/** The text before the first `separator`, or all of it. */
const before = (text: string, separator: string): string => {
  const at = text.indexOf(separator);
  return at < 0 ? text : text.slice(0, at);
};

/**
 * Without the colour marks of the coloured directives: "\name\" starts a colour and "\\" ends
 * it; a lone backslash is no text either.
 */
const withoutColours = (text: string): string => text.replace(/\\[^\\]*\\/g, "").replace(/\\/g, "");

/** "B738_clist.txt" → "B738"; a bare "clist.txt" keeps its stem. */
function nameOfFile(fileName: string): string {
  const stem = fileName
    .replace(/^.*[\\/]/, "")
    .replace(/\.[^.]*$/, "")
    .trim();
  return stem.replace(/[_ -]?clist$/i, "").trim() || stem || "clist";
}
