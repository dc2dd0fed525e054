// The import dialog's draft: a pasted or loaded profile, or loaded files (an archive of profiles,
// checklist files, several at once), its errors, and once imported the report of what came in.
// Made afresh at each opening, so a dialog never starts with an earlier attempt.

import { catalogue } from "../catalogue/catalogue.svelte";
import {
  looksLikeClist,
  nonBlank,
  parseClist,
  parseProfile,
  profileText,
  ruleReports,
  type AircraftProfile,
  type ChecklistStore,
  type RuleReport,
} from "../engine";
import {
  jsonEntry,
  readImportFile,
  type ClistNotes,
  type FileRefusal,
  type LoadedEntry,
} from "./import-files";
import { refusalTexts } from "./import-report";

/** The store operations an import uses. */
export type ImportTarget = Pick<
  ChecklistStore,
  "aircraft" | "importAircraft" | "importBackup" | "replacesEdited" | "undo"
>;

/** Where an import that replaced profiles offers its undo. */
export interface UndoOffers {
  offer(offer: { text: () => string; undo: () => void }): void;
}

/** Files loaded together, imported together. */
export interface LoadedFiles {
  /** The file's name, or the names of all of them. */
  fileNames: string[];
  /** One ZIP archive, brought back as a backup is. */
  archive: boolean;
  entries: readonly LoadedEntry[];
}

/** What the last import brought in, and what it left out or could not make work. */
export interface ImportReport {
  imported: number;
  refused: { name: string; refusal: FileRefusal }[];
  rules: { aircraft: string; reports: RuleReport[] }[];
  /** Each checklist file's summary and the lines it names. */
  clists: ({ file: string } & ClistNotes)[];
}

export type SubmitOutcome =
  /** Imported, with nothing to report: the dialog may close. */
  | "done"
  /** Imported, and the report is to be read. */
  | "reported"
  /** Nothing imported: errors, or the pilot is asked to confirm a replacement. */
  | "stopped";

/** A pasted text read as a checklist file: no name, and never a JSON document. */
const isPastedClist = (text: string) => !/^[\s\ufeff]*[{[]/.test(text) && looksLikeClist(text);

export class ImportDraft {
  text = $state("");
  #loaded = $state.raw<LoadedFiles>();
  #errors = $state<string[]>([]);
  /** Why the last attempt or the file chosen brought nothing, named when shown. */
  #refusal = $state.raw<{ name?: string; refusal: FileRefusal }>();
  /** The names of edited profiles the draft would replace, and the draft they were found for. */
  #warning = $state.raw<{ names: string[]; source: string | LoadedFiles }>();
  #report = $state.raw<ImportReport>();
  #target: ImportTarget;
  #offers: UndoOffers;

  constructor(target: ImportTarget, offers: UndoOffers) {
    this.#target = target;
    this.#offers = offers;
  }

  get errors(): readonly string[] {
    if (!this.#refusal) return this.#errors;
    const { name, refusal } = this.#refusal;
    const reasons = refusalTexts(refusal);
    // A file the dialog cannot tell is named; the others' sentences name what they are.
    return refusal.kind === "notRecognised"
      ? [catalogue.text("import.entry", { name: name ?? "", reason: reasons.join(" ") })]
      : reasons;
  }

  /** The files loaded, while they wait for the import. */
  get loaded(): LoadedFiles | undefined {
    return this.#loaded;
  }

  get canImport(): boolean {
    return this.#loaded !== undefined || nonBlank(this.text) !== undefined;
  }

  /** The names of the pilot's edited profiles the import would replace, while it waits for a yes. */
  get replaceWarning(): readonly string[] | undefined {
    const warning = this.#warning;
    return warning && warning.source === this.#source() ? warning.names : undefined;
  }

  get report(): ImportReport | undefined {
    return this.#report;
  }

  removeLoaded(): void {
    this.#loaded = undefined;
  }

  /**
   * Imports the text or the loaded files. When that replaces profiles the pilot edited, the first
   * attempt only names them and a second one goes ahead. A replacement is offered for undoing.
   */
  submit(): SubmitOutcome {
    const loaded = this.#loaded;
    const entries = loaded ? loaded.entries : this.#pasted();
    if (!entries) return "stopped";
    const refused: ImportReport["refused"] = [];
    const clists: ImportReport["clists"] = [];
    const profiles: AircraftProfile[] = [];
    for (const entry of entries) {
      if (!entry.ok) refused.push({ name: entry.name, refusal: entry.refusal });
      else {
        profiles.push(entry.profile);
        if (entry.clist) clists.push({ file: entry.name, ...entry.clist });
      }
    }

    const edited = profiles.filter((profile) => this.#target.replacesEdited(profile));
    if (edited.length > 0 && this.replaceWarning === undefined) {
      // Named as the pilot knows them: their own version's name.
      const listed = new Map(this.#target.aircraft.map((profile) => [profile.id, profile.name]));
      const names = edited.map((profile) => listed.get(profile.id) ?? profile.name);
      this.#warning = { names, source: this.#source() };
      return "stopped";
    }
    this.#warning = undefined;

    const { replaced, added } = this.#changes(profiles);
    // Several profiles come in together, as a backup does, and are undone together.
    const together = loaded !== undefined && (loaded.archive || loaded.entries.length > 1);
    if (profiles.length > 0) {
      const target = this.#target;
      const undo = together ? target.importBackup(profiles) : target.importAircraft(profiles[0]);
      // One profile brought in beside the others needs no way back.
      const key = loaded?.archive ? "import.backupImported" : "import.filesImported";
      const text = together
        ? () => catalogue.text(key, { count: profiles.length })
        : () => catalogue.text("import.replaced", { aircraft: replaced[0] });
      if (replaced.length > 0 || (together && added > 0))
        this.#offers.offer({ text, undo: () => target.undo(undo) });
    }

    const rules = profiles
      .map((profile) => ({ aircraft: profile.name, reports: ruleReports(profile) }))
      .filter(({ reports }) => reports.length > 0);
    this.text = "";
    this.#loaded = undefined;
    if (!loaded && rules.length === 0 && clists.length === 0) {
      this.#report = undefined;
      return "done";
    }
    this.#report = { imported: profiles.length, refused, rules, clists };
    return "reported";
  }

  /** The pasted text's profile, a checklist file's or a JSON document's; none after errors. */
  #pasted(): LoadedEntry[] | undefined {
    this.#clearErrors();
    if (isPastedClist(this.text)) {
      const reading = parseClist(this.text, "");
      if (reading.profile) {
        const clist = { summary: reading.summary, lines: reading.report };
        return [{ name: reading.profile.name, ok: true, profile: reading.profile, clist }];
      }
      this.#refusal = { refusal: { kind: "limit", exceeded: reading.exceeded } };
      return undefined;
    }
    const result = parseProfile(this.text);
    if (result.ok) return [{ name: result.profile.name, ok: true, profile: result.profile }];
    if (result.exceeded) this.#refusal = { refusal: { kind: "limit", exceeded: result.exceeded } };
    else this.#errors = result.errors;
    return undefined;
  }

  /**
   * Takes the chosen files, each told by its content. One JSON file's text goes into the field,
   * as if pasted; one file the dialog cannot read is refused with the reason and the draft stays
   * as it was. Anything else is loaded to be imported: an archive's profiles, a checklist file's,
   * and with several files each one's, or why it was left out.
   */
  async load(files: ArrayLike<Blob> | null | undefined): Promise<void> {
    const chosen = Array.from(files ?? []);
    if (chosen.length === 0) return;
    let readings;
    try {
      readings = await Promise.all(chosen.map(readImportFile));
    } catch {
      // Left as it was, without a message.
      return;
    }
    if (readings.length === 1 && readings[0].kind === "json") {
      // As if pasted: the errors of the last attempt stay until the next.
      this.text = readings[0].text;
      this.#loaded = undefined;
      return;
    }
    this.#clearErrors();
    if (readings.length === 1) {
      const [reading] = readings;
      if (reading.kind === "refused") {
        this.#refusal = { name: reading.name, refusal: reading.refusal };
        return;
      }
    }
    const entries = readings.flatMap((reading): LoadedEntry[] => {
      if (reading.kind === "entries") return reading.entries;
      if (reading.kind === "json") return [jsonEntry(reading.name, reading.text)];
      return [{ name: reading.name, ok: false, refusal: reading.refusal }];
    });
    const archive = readings.length === 1 && readings[0].kind === "entries" && readings[0].archive;
    const fileNames = chosen.map((file) => (file as Partial<File>).name ?? "");
    this.#loaded = { fileNames, archive, entries };
    this.#report = undefined;
  }

  #clearErrors(): void {
    this.#errors = [];
    this.#refusal = undefined;
  }

  /** What the draft would import now: the loaded files, else the text. */
  #source(): string | LoadedFiles {
    return this.#loaded ?? this.text;
  }

  /** The names of listed profiles these would change, and how many they would add. */
  #changes(profiles: readonly AircraftProfile[]): { replaced: string[]; added: number } {
    const listed = new Map(this.#target.aircraft.map((profile) => [profile.id, profile]));
    const replaced = new Map<string, string>();
    let added = 0;
    for (const profile of profiles) {
      const current = listed.get(profile.id);
      if (!current) added++;
      else if (profileText(current) !== profileText(profile))
        replaced.set(profile.id, current.name);
    }
    return { replaced: [...replaced.values()], added };
  }
}
