// The "copied" label of a copy button: set when the clipboard took the text, cleared shortly after.

export const copiedDuration = 1500;

export interface TextClipboard {
  writeText(text: string): Promise<void>;
}

const systemClipboard = (): TextClipboard | undefined => globalThis.navigator?.clipboard;

export class CopiedFlag {
  #copied = $state(false);
  #timer: ReturnType<typeof setTimeout> | undefined;
  #clipboard: () => TextClipboard | undefined;

  constructor(clipboard = systemClipboard) {
    this.#clipboard = clipboard;
  }

  get copied(): boolean {
    return this.#copied;
  }

  /** Copies the text; a missing or refusing clipboard changes nothing and says nothing. */
  async copy(text: string): Promise<void> {
    try {
      await this.#clipboard()!.writeText(text);
    } catch {
      return;
    }
    clearTimeout(this.#timer);
    this.#copied = true;
    this.#timer = setTimeout(() => this.clear(), copiedDuration);
  }

  clear(): void {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.#copied = false;
  }
}
