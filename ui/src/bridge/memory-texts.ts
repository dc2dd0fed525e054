import type { StoredTexts } from "./storage";

/** An in-memory storage medium for tests, recording every write. */
export class MemoryTexts implements StoredTexts {
  texts = new Map<string, string>();
  writes: string[] = [];

  read(key: string): string | null {
    return this.texts.get(key) ?? null;
  }

  write(key: string, text: string): void {
    this.texts.set(key, text);
    this.writes.push(text);
  }
}
