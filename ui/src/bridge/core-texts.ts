// The stored texts in the application: the core hands them over before any script runs, so
// reading is a lookup, and writes each one atomically when asked through the bridge's
// "storage_write". A write the core refuses is tried again after a pause; only the key's latest
// text is ever sent, and never while an earlier one of the same key is on its way, so an older
// text cannot land after a newer one.

import type { Bridge } from "./bridge";
import { SaveStateListeners, type ReportingTexts, type SaveState } from "./storage";

/** Runs `then` once, `ms` from now. */
export type Wait = (ms: number, then: () => void) => void;

const realWait: Wait = (ms, then) => void setTimeout(then, ms);

/** The pauses before the second, third and fourth attempts; after the fourth the key has failed. */
export const retryDelaysMs: readonly number[] = [250, 1000, 4000];

interface KeyWrite {
  /** The key's latest text, the one the next attempt sends. */
  latest: string;
  /** Attempts that failed since the key's last success. */
  failures: number;
}

export class CoreTexts implements ReportingTexts {
  #bridge: Pick<Bridge, "invoke">;
  #wait: Wait;
  #texts: Map<string, string>;
  /** Keys with a text not saved yet: one attempt is on its way or waiting for its pause. */
  #writes = new Map<string, KeyWrite>();
  #failed = new Set<string>();
  #saved = new Map<string, string>();
  #listeners = new SaveStateListeners();

  constructor(bridge: Pick<Bridge, "invoke">, preloaded: Record<string, string>, wait = realWait) {
    this.#bridge = bridge;
    this.#wait = wait;
    this.#texts = new Map(Object.entries(preloaded));
  }

  read(key: string): string | null {
    return this.#texts.get(key) ?? null;
  }

  write(key: string, text: string): void {
    this.#texts.set(key, text);
    const busy = this.#writes.get(key);
    if (busy) {
      busy.latest = text;
      return;
    }
    this.#writes.set(key, { latest: text, failures: 0 });
    this.#send(key);
    this.#listeners.notify();
  }

  saveState(): SaveState {
    return { pending: [...this.#writes.keys()], failed: [...this.#failed] };
  }

  /** The last text the core confirmed for each key since the page started. */
  savedTexts(): Record<string, string> {
    return Object.fromEntries(this.#saved);
  }

  onSaveState(listener: () => void): () => void {
    return this.#listeners.add(listener);
  }

  #send(key: string): void {
    const text = this.#writes.get(key)!.latest;
    new Promise((resolve) => resolve(this.#bridge.invoke("storage_write", { key, text }))).then(
      () => this.#settle(key, text, true),
      () => this.#settle(key, text, false),
    );
  }

  #settle(key: string, text: string, saved: boolean): void {
    const write = this.#writes.get(key)!;
    if (saved) {
      this.#saved.set(key, text);
      this.#failed.delete(key);
      write.failures = 0;
      if (write.latest === text) this.#writes.delete(key);
      else this.#send(key);
    } else if (++write.failures > retryDelaysMs.length) {
      this.#writes.delete(key);
      this.#failed.add(key);
    } else {
      this.#wait(retryDelaysMs[write.failures - 1], () => this.#send(key));
    }
    this.#listeners.notify();
  }
}
