// The import dialog's text and errors. Made afresh at each opening, so a dialog never starts
// with an earlier attempt.

import { catalogue } from "../catalogue/catalogue.svelte";
import {
  nonBlank,
  parseProfile,
  profileLimits,
  type AircraftProfile,
  type ExceededLimit,
} from "../engine";

export type Importer = (profile: AircraftProfile) => void;

export class ImportDraft {
  text = $state("");
  #errors = $state<string[]>([]);
  /** A limit the last attempt went past, named in the interface's language when shown. */
  #exceeded = $state<ExceededLimit>();
  #importer: Importer;

  constructor(importer: Importer) {
    this.#importer = importer;
  }

  get errors(): readonly string[] {
    const exceeded = this.#exceeded;
    if (!exceeded) return this.#errors;
    const { limit, max, field = "" } = exceeded;
    return [catalogue.text(`import.limit.${limit}`, { max, field })];
  }

  get canImport(): boolean {
    return nonBlank(this.text) !== undefined;
  }

  /** Imports the text; true when it went in, else the errors replace the earlier ones. */
  submit(): boolean {
    const result = parseProfile(this.text);
    this.#exceeded = result.exceeded;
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
    // A file that large would stall the text field. Its size is in bytes, never fewer than its
    // characters, so a file refused here may be a little under the limit, never over it.
    if (file.size > profileLimits.text) {
      this.#exceeded = { limit: "text", max: profileLimits.text };
      return;
    }
    try {
      this.text = await file.text();
    } catch {
      // Left as it was, without a message.
    }
  }
}
