import type { AddressedSource } from "../bridge/sim-link";

// Which dialogs and panels are open. Transient: every start begins all-closed.
export class UiStore {
  #addressWanted = $state<AddressedSource | null>(null);
  #importOpen = $state(false);
  #exportOpen = $state(false);
  #editorOpen = $state(false);

  get importOpen(): boolean {
    return this.#importOpen;
  }
  get exportOpen(): boolean {
    return this.#exportOpen;
  }
  get editorOpen(): boolean {
    return this.#editorOpen;
  }

  /** Opening one dialog closes the other: at most one is shown. */
  openImport(): void {
    this.#importOpen = true;
    this.#exportOpen = false;
  }
  closeImport(): void {
    this.#importOpen = false;
  }
  openExport(): void {
    this.#exportOpen = true;
    this.#importOpen = false;
  }
  closeExport(): void {
    this.#exportOpen = false;
  }
  toggleEditor(): void {
    this.#editorOpen = !this.#editorOpen;
  }
  openEditor(): void {
    this.#editorOpen = true;
  }
  closeEditor(): void {
    this.#editorOpen = false;
  }

  /** The simulator whose address the settings are to show, until they have shown it. */
  get addressWanted(): AddressedSource | null {
    return this.#addressWanted;
  }
  showAddressSetting(source: AddressedSource): void {
    this.#addressWanted = source;
  }
  addressShown(): void {
    this.#addressWanted = null;
  }
}

export const ui = new UiStore();
