import type { AsidePart, StoredTexts } from "./storage";

/** An in-memory storage medium for tests, recording every write and every copy put aside. */
export class MemoryTexts implements StoredTexts {
  texts = new Map<string, string>();
  #listeners = new Map<string, Set<() => void>>();
  writes: string[] = [];
  asides: { key: string; text: string; part?: AsidePart }[] = [];

  read(key: string): string | null {
    return this.texts.get(key) ?? null;
  }

  write(key: string, text: string): void {
    this.texts.set(key, text);
    this.writes.push(text);
  }

  setAside(key: string, text: string, part?: AsidePart): void {
    this.asides.push(part ? { key, text, part } : { key, text });
  }

  onChanged(key: string, listener: () => void): () => void {
    const listeners = this.#listeners.get(key) ?? new Set();
    this.#listeners.set(key, listeners.add(listener));
    return () => listeners.delete(listener);
  }

  /** Replaces `key`'s text as another screen's change would, and tells the listeners. */
  changeFromOutside(key: string, text: string): void {
    this.texts.set(key, text);
    for (const listener of [...(this.#listeners.get(key) ?? [])]) listener();
  }
}
