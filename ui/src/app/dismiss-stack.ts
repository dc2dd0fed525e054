// What Escape closes: the menus, dialogs, pickers and armed confirmations that are open, the
// latest first. Each gives the focus back, when it closed, to where it was when it opened.

import type { Attachment } from "svelte/attachments";

interface Entry {
  close: () => void;
  /** The element the entry draws in, if any: focus inside it is lost when it closes. */
  container: Element | undefined;
  returnTo: HTMLElement | null;
}

export class DismissStack {
  #entries: Entry[] = [];
  #doc: Document;

  constructor(doc: Document = globalThis.document) {
    this.#doc = doc;
  }

  get size(): number {
    return this.#entries.length;
  }

  /** Registers an open entry; the returned function unregisters it once it has closed. */
  open(close: () => void, container?: Element): () => void {
    const entry: Entry = { close, container, returnTo: this.#returnTarget() };
    this.#entries.push(entry);
    return () => this.#closed(entry);
  }

  /** Closes the latest entry on Escape; true when the key was taken. */
  keyDown(event: Pick<KeyboardEvent, "key" | "isComposing">): boolean {
    if (event.key !== "Escape" || event.isComposing) return false;
    const entry = this.#entries.at(-1);
    if (!entry) return false;
    entry.close();
    return true;
  }

  /**
   * Listens on the window ahead of every other key handler, so an Escape that closes something
   * reaches nothing beneath it (the checklist's copilot keys among them).
   */
  install(win: Window = globalThis.window): () => void {
    const listener = (event: KeyboardEvent) => {
      if (!this.keyDown(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    win.addEventListener("keydown", listener, { capture: true });
    return () => win.removeEventListener("keydown", listener, { capture: true });
  }

  // Something opened from inside another open entry (a dialog from a menu's button) gives the
  // focus back where that entry would: its own opener is about to disappear.
  #returnTarget(): HTMLElement | null {
    const focused = this.#doc.activeElement as HTMLElement | null;
    const host = [...this.#entries].reverse().find((entry) => entry.container?.contains(focused));
    return host ? host.returnTo : focused;
  }

  #closed(entry: Entry): void {
    const index = this.#entries.indexOf(entry);
    if (index < 0) return;
    this.#entries.splice(index, 1);
    const focused = this.#doc.activeElement;
    const lost =
      !focused ||
      focused === this.#doc.body ||
      (entry.container !== undefined && entry.container.contains(focused));
    const target = entry.returnTo;
    if (lost && target && target !== this.#doc.body && target.isConnected) target.focus();
  }
}

export const dismissStack = new DismissStack();

/**
 * `{@attach dismissible(close)}` on the element of a menu, dialog or picker: it is open while the
 * element exists.
 */
export function dismissible(close: () => void, stack: DismissStack = dismissStack): Attachment {
  return (element) => stack.open(close, element);
}
