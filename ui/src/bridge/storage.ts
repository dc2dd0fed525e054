// The stores' documents: JSON under the known keys, kept as texts in a medium. In the
// application the core owns the medium (core-texts.ts); in a plain browser localStorage stands in.
// Either way reading is synchronous and a write never throws: media report what they could not
// save, and the page tells the pilot.

export interface StoredTexts {
  read(key: string): string | null;
  write(key: string, text: string): void;
}

/** Which keys' latest texts are not saved yet. */
export interface SaveState {
  /** On their way to the medium, or waiting for another attempt. */
  readonly pending: readonly string[];
  /** Given up on after every attempt, until a later write of the key succeeds. */
  readonly failed: readonly string[];
}

/** A medium that says which writes it could not save. */
export interface ReportingTexts extends StoredTexts {
  saveState(): SaveState;
  /** Calls `listener` after each change of the save state; returns the function that stops it. */
  onSaveState(listener: () => void): () => void;
}

/** What every store reads and writes its document through. */
export interface DocumentStorage {
  /** The stored document, or `fallback` when it is absent, empty or not JSON. */
  loadStored<T>(key: string, fallback: T): T;
  saveStored(key: string, value: unknown): void;
}

export function documentStorage(texts: StoredTexts): DocumentStorage {
  return {
    loadStored<T>(key: string, fallback: T): T {
      try {
        const text = texts.read(key);
        if (text === null || text === "") return fallback;
        return JSON.parse(text) as T;
      } catch {
        return fallback;
      }
    },
    saveStored(key, value) {
      texts.write(key, JSON.stringify(value));
    },
  };
}

/** The listener list behind `onSaveState`. */
export class SaveStateListeners {
  #listeners = new Set<() => void>();

  add(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  notify(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}

/** localStorage, which a full or forbidden store makes throw: such a write counts as failed. */
export class LocalTexts implements ReportingTexts {
  #storage: Storage;
  #failed = new Set<string>();
  #listeners = new SaveStateListeners();

  constructor(storage: Storage) {
    this.#storage = storage;
  }

  read(key: string): string | null {
    return this.#storage.getItem(key);
  }

  write(key: string, text: string): void {
    const failedBefore = this.#failed.size;
    try {
      this.#storage.setItem(key, text);
      this.#failed.delete(key);
    } catch {
      this.#failed.add(key);
    }
    if (this.#failed.size !== failedBefore) this.#listeners.notify();
  }

  saveState(): SaveState {
    return { pending: [], failed: [...this.#failed] };
  }

  onSaveState(listener: () => void): () => void {
    return this.#listeners.add(listener);
  }
}
