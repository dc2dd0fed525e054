// The stores' documents: JSON under the known keys, kept as texts in a medium. In the
// application the core owns the medium (core-texts.ts); in a plain browser localStorage stands in.
// Either way reading is synchronous and a write never throws: media report what they could not
// save, and the page tells the pilot.

export interface StoredTexts {
  read(key: string): string | null;
  write(key: string, text: string): void;
  /**
   * Keeps `text`, data of `key`'s document the page could not use, as a copy of its own. No
   * later write of `key` reaches the medium before the copy is made: nothing is lost unseen.
   */
  setAside(key: string, text: string, part?: AsidePart): void;
  /**
   * Calls `listener` whenever `key`'s text changed from outside the page (another screen's
   * change, merged by the core); returns the stopper. Media no one else writes have none.
   */
  onChanged?(key: string, listener: () => void): () => void;
}

/** What was put aside from a document: one profile, or one member; absent for the whole. */
export type AsidePart = { profile: string } | { member: string };

/** A copy of stored data that could not be used, kept rather than overwritten. */
export interface AsideCopy {
  key: string;
  /** Where the copy is: in the application, a file's full path. */
  copy: string;
  part?: AsidePart;
}

/** Which keys' latest texts are not saved yet. */
export interface SaveState {
  /** On their way to the medium, or waiting for another attempt. */
  readonly pending: readonly string[];
  /** Refused so often that the pilot is told, until a write of the key lands. */
  readonly failed: readonly string[];
}

/** A medium that says which writes it could not save. */
export interface ReportingTexts extends StoredTexts {
  saveState(): SaveState;
  /** Calls `listener` after each change of the save state or the copies; returns the stopper. */
  onSaveState(listener: () => void): () => void;
  /** The copies put aside since the page started, in the order they were made. */
  asideCopies(): readonly AsideCopy[];
}

/** What every store reads and writes its document through. */
export interface DocumentStorage {
  /** The stored document, or `fallback` when it is absent, empty or not JSON (then put aside). */
  loadStored<T>(key: string, fallback: T): T;
  saveStored(key: string, value: unknown): void;
  /** Keeps a part of `key`'s document that the store cannot use; see `StoredTexts.setAside`. */
  setAside(key: string, value: unknown, part?: AsidePart): void;
  /** Calls `listener` when `key`'s document changed from outside; read it again with `loadStored`. */
  onChanged(key: string, listener: () => void): () => void;
}

export function documentStorage(texts: StoredTexts): DocumentStorage {
  return {
    loadStored<T>(key: string, fallback: T): T {
      let text: string | null;
      try {
        text = texts.read(key);
      } catch {
        return fallback;
      }
      if (text === null || text === "") return fallback;
      try {
        return JSON.parse(text) as T;
      } catch {
        texts.setAside(key, text);
        return fallback;
      }
    },
    saveStored(key, value) {
      texts.write(key, JSON.stringify(value));
    },
    setAside(key, value, part) {
      texts.setAside(key, jsonText(value), part);
    },
    onChanged(key, listener) {
      return texts.onChanged?.(key, listener) ?? (() => {});
    },
  };
}

/**
 * The JSON text of a parsed JSON value, however deep: data put aside may be nested past what
 * JSON.stringify's recursion survives, so such a value is written with a stack of its own.
 */
export function jsonText(value: unknown): string {
  try {
    return JSON.stringify(value) ?? "null";
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;
  }
  const parts: string[] = [];
  const tasks: ({ raw: string } | { value: unknown })[] = [{ value }];
  while (tasks.length > 0) {
    const task = tasks.pop()!;
    if ("raw" in task) {
      parts.push(task.raw);
      continue;
    }
    const current = task.value;
    if (typeof current !== "object" || current === null) {
      parts.push(JSON.stringify(current) ?? "null");
      continue;
    }
    const isList = Array.isArray(current);
    const members: [string | undefined, unknown][] = isList
      ? current.map((element) => [undefined, element])
      : Object.entries(current).filter((entry) => entry[1] !== undefined);
    parts.push(isList ? "[" : "{");
    tasks.push({ raw: isList ? "]" : "}" });
    for (let index = members.length - 1; index >= 0; index--) {
      const [name, member] = members[index];
      tasks.push({ value: member });
      const separator = index > 0 ? "," : "";
      tasks.push({ raw: name === undefined ? separator : `${separator}${JSON.stringify(name)}:` });
    }
  }
  return parts.join("");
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

/**
 * localStorage, which a full or forbidden store makes throw: such a write counts as failed. Copies
 * go under the key with ".bad-" and a number; a key whose copy could not be made is not written
 * until its copy is.
 */
export class LocalTexts implements ReportingTexts {
  #storage: Storage;
  #failed = new Set<string>();
  #waiting = new Map<string, { text: string; part?: AsidePart }[]>();
  #copies: AsideCopy[] = [];
  #listeners = new SaveStateListeners();

  constructor(storage: Storage) {
    this.#storage = storage;
  }

  read(key: string): string | null {
    return this.#storage.getItem(key);
  }

  write(key: string, text: string): void {
    this.#report(key, true, () => {
      this.#putAside(key);
      this.#storage.setItem(key, text);
    });
  }

  setAside(key: string, text: string, part?: AsidePart): void {
    const waiting = this.#waiting.get(key) ?? [];
    waiting.push({ text, part });
    this.#waiting.set(key, waiting);
    this.#report(key, false, () => this.#putAside(key));
  }

  saveState(): SaveState {
    return { pending: [], failed: [...this.#failed] };
  }

  onSaveState(listener: () => void): () => void {
    return this.#listeners.add(listener);
  }

  asideCopies(): readonly AsideCopy[] {
    return [...this.#copies];
  }

  /** Runs a step for `key`: one that throws fails the key, one that saves a write ends a failure. */
  #report(key: string, isWrite: boolean, step: () => void): void {
    const before = [this.#failed.has(key), this.#copies.length];
    try {
      step();
      if (isWrite) this.#failed.delete(key);
    } catch {
      this.#failed.add(key);
    }
    if (before[0] !== this.#failed.has(key) || before[1] !== this.#copies.length) {
      this.#listeners.notify();
    }
  }

  /** Makes the key's waiting copies, oldest first; throws when one cannot be made. */
  #putAside(key: string): void {
    const waiting = this.#waiting.get(key) ?? [];
    while (waiting.length > 0) {
      let name = "";
      for (let number = 1; name === ""; number++) {
        const candidate = `${key}.bad-${number}`;
        if (this.#storage.getItem(candidate) === null) name = candidate;
      }
      this.#storage.setItem(name, waiting[0].text);
      this.#copies.push({ key, copy: `localStorage: ${name}`, part: waiting.shift()!.part });
    }
  }
}
