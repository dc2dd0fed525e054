// The import dialog's text and errors. Made afresh at each opening, so a dialog never starts
// with an earlier attempt.

import { nonBlank, parseProfile, type AircraftProfile } from "../engine";

export type Importer = (profile: AircraftProfile) => void;

export class ImportDraft {
  text = $state("");
  #errors = $state<string[]>([]);
  #importer: Importer;

  constructor(importer: Importer) {
    this.#importer = importer;
  }

  get errors(): readonly string[] {
    return this.#errors;
  }

  get canImport(): boolean {
    return nonBlank(this.text) !== undefined;
  }

  /** Imports the text; true when it went in, else the errors replace the earlier ones. */
  submit(): boolean {
    const result = parseProfile(this.text);
    if (!result.ok) {
      this.#errors = result.errors;
      return false;
    }
    this.#importer(result.profile);
    this.text = "";
    this.#errors = [];
    return true;
  }

  /** Puts the first chosen file's text in place of the field's; an unreadable file changes nothing. */
  async load(files: ArrayLike<Blob> | null | undefined): Promise<void> {
    const file = files?.[0];
    if (!file) return;
    try {
      this.text = await file.text();
    } catch {
      // Left as it was, without a message.
    }
  }
}
