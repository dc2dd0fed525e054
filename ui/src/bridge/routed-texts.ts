// A served page keeps two media: the documents every screen shares go to the core, the ones that
// describe this screen alone (its settings, its theme) stay in the browser's localStorage.

import { sharedKeys } from "./stored-documents";
import type { AsideCopy, AsidePart, ReportingTexts, SaveState } from "./storage";

export class RoutedTexts implements ReportingTexts {
  #shared: ReportingTexts;
  #own: ReportingTexts;

  constructor(shared: ReportingTexts, own: ReportingTexts) {
    this.#shared = shared;
    this.#own = own;
  }

  read(key: string): string | null {
    return this.#medium(key).read(key);
  }

  write(key: string, text: string): void {
    this.#medium(key).write(key, text);
  }

  setAside(key: string, text: string, part?: AsidePart): void {
    this.#medium(key).setAside(key, text, part);
  }

  onChanged(key: string, listener: () => void): () => void {
    return this.#medium(key).onChanged?.(key, listener) ?? (() => {});
  }

  saveState(): SaveState {
    const [shared, own] = [this.#shared.saveState(), this.#own.saveState()];
    return {
      pending: [...shared.pending, ...own.pending],
      failed: [...shared.failed, ...own.failed],
    };
  }

  onSaveState(listener: () => void): () => void {
    const stoppers = [this.#shared.onSaveState(listener), this.#own.onSaveState(listener)];
    return () => stoppers.forEach((stop) => stop());
  }

  asideCopies(): readonly AsideCopy[] {
    return [...this.#shared.asideCopies(), ...this.#own.asideCopies()];
  }

  #medium(key: string): ReportingTexts {
    return sharedKeys.has(key) ? this.#shared : this.#own;
  }
}
