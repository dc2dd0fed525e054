import { isNative } from "../shell/bridge";

// In the application the core owns the stored documents: it hands them to the page before any
// script runs (so reading stays synchronous) and writes each one atomically. In a plain browser
// localStorage stands in.

export interface StoredTexts {
  read(key: string): string | null;
  write(key: string, text: string): void;
}

interface PreloadedWindow {
  __quilmoraStored?: Record<string, string>;
  webkit?: { messageHandlers?: { core?: { postMessage(message: unknown): Promise<unknown> } } };
}

function nativeTexts(): StoredTexts {
  const w = globalThis as PreloadedWindow;
  const texts = w.__quilmoraStored ?? {};
  return {
    read: (key) => texts[key] ?? null,
    write: (key, text) => {
      texts[key] = text;
      w.webkit!.messageHandlers!.core!.postMessage({
        cmd: "storage_write",
        args: { key, text },
      }).catch(() => {});
    },
  };
}

function browserTexts(): StoredTexts {
  return {
    read: (key) => localStorage.getItem(key),
    write: (key, text) => localStorage.setItem(key, text),
  };
}

let texts: StoredTexts | undefined;

function storedTexts(): StoredTexts {
  return (texts ??= isNative() ? nativeTexts() : browserTexts());
}

/** Replaces the storage medium; tests hand in an in-memory one. */
export function useStoredTexts(replacement: StoredTexts | undefined): void {
  texts = replacement;
}

export function loadStored<T>(key: string, fallback: T): T {
  try {
    const text = storedTexts().read(key);
    if (text === null || text === "") return fallback;
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

export function saveStored(key: string, value: unknown): void {
  try {
    storedTexts().write(key, JSON.stringify(value));
  } catch {
    // A full or unavailable storage loses this write; the next change writes again.
  }
}
