// The import dialog's draft: a pasted or loaded profile, or a loaded archive of profiles, its
// errors, and once imported the report of what came in. Made afresh at each opening, so a dialog
// never starts with an earlier attempt.

import { catalogue } from "../catalogue/catalogue.svelte";
import {
  archiveTextLimit,
  looksLikeZip,
  nonBlank,
  parseProfile,
  profileLimits,
  profileText,
  readArchive,
  ruleReports,
  type AircraftProfile,
  type ArchiveEntry,
  type ChecklistStore,
  type EntryRefusal,
  type ExceededLimit,
  type RuleReport,
} from "../engine";

/** The store operations an import uses. */
export type ImportTarget = Pick<
  ChecklistStore,
  "aircraft" | "importAircraft" | "importBackup" | "replacesEdited" | "undo"
>;

/** Where an import that replaced profiles offers its undo. */
export interface UndoOffers {
  offer(offer: { text: () => string; undo: () => void }): void;
}

export interface LoadedArchive {
  fileName: string;
  entries: readonly ArchiveEntry[];
}

/** What the last import brought in, and what it left out or could not make work. */
export interface ImportReport {
  imported: number;
  refused: { name: string; refusal: EntryRefusal }[];
  rules: { aircraft: string; reports: RuleReport[] }[];
}

export type SubmitOutcome =
  /** Imported, with nothing to report: the dialog may close. */
  | "done"
  /** Imported, and the report is to be read. */
  | "reported"
  /** Nothing imported: errors, or the pilot is asked to confirm a replacement. */
  | "stopped";

const isZipFile = (file: Blob) =>
  /\.zip$/i.test((file as Partial<File>).name ?? "") || /zip/.test(file.type);

export class ImportDraft {
  text = $state("");
  #archive = $state.raw<LoadedArchive>();
  #errors = $state<string[]>([]);
  /** A limit the last attempt went past, named in the interface's language when shown. */
  #exceeded = $state<ExceededLimit>();
  #archiveProblem = $state<"notZip" | "tooLarge">();
  /** The names of edited profiles the draft would replace, and the draft they were found for. */
  #warning = $state.raw<{ names: string[]; source: string | LoadedArchive }>();
  #report = $state.raw<ImportReport>();
  #target: ImportTarget;
  #offers: UndoOffers;

  constructor(target: ImportTarget, offers: UndoOffers) {
    this.#target = target;
    this.#offers = offers;
  }

  get errors(): readonly string[] {
    if (this.#archiveProblem === "notZip") return [catalogue.text("import.notZip")];
    if (this.#archiveProblem === "tooLarge")
      return [catalogue.text("import.archiveTooLarge", { max: archiveTextLimit })];
    const exceeded = this.#exceeded;
    if (!exceeded) return this.#errors;
    const { limit, max, field = "" } = exceeded;
    return [catalogue.text(`import.limit.${limit}`, { max, field })];
  }

  get archive(): LoadedArchive | undefined {
    return this.#archive;
  }

  get canImport(): boolean {
    return this.#archive !== undefined || nonBlank(this.text) !== undefined;
  }

  /** The names of the pilot's edited profiles the import would replace, while it waits for a yes. */
  get replaceWarning(): readonly string[] | undefined {
    const warning = this.#warning;
    return warning && warning.source === this.#source() ? warning.names : undefined;
  }

  get report(): ImportReport | undefined {
    return this.#report;
  }

  removeArchive(): void {
    this.#archive = undefined;
  }

  /**
   * Imports the text or the archive. When that replaces profiles the pilot edited, the first
   * attempt only names them and a second one goes ahead. A replacement is offered for undoing.
   */
  submit(): SubmitOutcome {
    const archive = this.#archive;
    const refused: ImportReport["refused"] = [];
    let profiles: AircraftProfile[];
    if (archive) {
      profiles = [];
      for (const entry of archive.entries) {
        if (entry.ok) profiles.push(entry.profile);
        else refused.push({ name: entry.name, refusal: entry.refusal });
      }
      this.#clearErrors();
    } else {
      const result = parseProfile(this.text);
      this.#exceeded = result.exceeded;
      this.#archiveProblem = undefined;
      if (!result.ok) {
        this.#errors = result.errors;
        return "stopped";
      }
      this.#errors = [];
      profiles = [result.profile];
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
    if (profiles.length > 0) {
      const target = this.#target;
      const undo = archive ? target.importBackup(profiles) : target.importAircraft(profiles[0]);
      // One profile brought in beside the others needs no way back; a backup is undone whole.
      const text = archive
        ? () => catalogue.text("import.backupImported", { count: profiles.length })
        : () => catalogue.text("import.replaced", { aircraft: replaced[0] });
      if (replaced.length > 0 || (archive && added > 0))
        this.#offers.offer({ text, undo: () => target.undo(undo) });
    }

    const rules = profiles
      .map((profile) => ({ aircraft: profile.name, reports: ruleReports(profile) }))
      .filter(({ reports }) => reports.length > 0);
    this.text = "";
    this.#archive = undefined;
    if (!archive && rules.length === 0) {
      this.#report = undefined;
      return "done";
    }
    this.#report = { imported: profiles.length, refused, rules };
    return "reported";
  }

  /** Takes the first chosen file: an archive as such, any other file's text into the field. */
  async load(files: ArrayLike<Blob> | null | undefined): Promise<void> {
    const file = files?.[0];
    if (!file) return;
    try {
      const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
      if (looksLikeZip(head) || isZipFile(file)) return await this.#loadArchive(file);
      // A file that large would stall the text field. Its size is in bytes, never fewer than its
      // characters, so a file refused here may be a little under the limit, never over it.
      if (file.size > profileLimits.text) {
        this.#clearErrors();
        this.#exceeded = { limit: "text", max: profileLimits.text };
        return;
      }
      this.text = await file.text();
      this.#archive = undefined;
    } catch {
      // Left as it was, without a message.
    }
  }

  async #loadArchive(file: Blob): Promise<void> {
    this.#clearErrors();
    if (file.size > archiveTextLimit) {
      this.#archiveProblem = "tooLarge";
      return;
    }
    const reading = readArchive(new Uint8Array(await file.arrayBuffer()));
    if (!reading.ok) {
      this.#archiveProblem = reading.reason;
      return;
    }
    this.#archive = { fileName: (file as Partial<File>).name ?? "", entries: reading.entries };
    this.#report = undefined;
  }

  #clearErrors(): void {
    this.#errors = [];
    this.#exceeded = undefined;
    this.#archiveProblem = undefined;
  }

  /** What the draft would import now: the loaded archive, else the text. */
  #source(): string | LoadedArchive {
    return this.#archive ?? this.text;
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
