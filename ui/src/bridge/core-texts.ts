// The stored texts in the application: the core hands them over before any script runs, so
// reading is a lookup, and writes each one atomically when asked through the bridge's
// "storage_write". A write the core refuses is tried again after growing pauses until it lands
// (the core itself tries the last one once more when the program quits); only the key's latest
// text is ever sent, and never while an earlier one of the same key is on its way, so an older
// text cannot land after a newer one. Data put aside goes first, through "storage_set_aside":
// until the core says where the copy is, nothing is written over the document it came from.
//
// A shared document is written by every screen: each write names its base, the core's text it
// was made from, so that the core can merge it with what other screens wrote meanwhile. The
// merged text comes back as the write's answer and as a "document-changed" event, and the page
// takes it up once no change of its own is on its way. The core publishes a merge before it
// answers, so what the page heard after its own write's event is newer than that write's answer.

import { hostFacilities, type Bridge } from "./bridge";
import {
  SaveStateListeners,
  type AsideCopy,
  type AsidePart,
  type ReportingTexts,
  type SaveState,
} from "./storage";

/** Runs `then` once, `ms` from now. */
export type Wait = (ms: number, then: () => void) => void;

const realWait: Wait = (ms, then) => void setTimeout(then, ms);

/**
 * The pauses before the second, third and fourth attempts. After the fourth the key has failed
 * and the pilot is told, and the attempts go on every `longestRetryMs` until one lands.
 */
export const retryDelaysMs: readonly number[] = [250, 1000, 4000];
export const longestRetryMs = 10_000;

interface WaitingCopy {
  text: string;
  part?: AsidePart;
}

/** The path the core answered "storage_set_aside" with; undefined when it named none. */
function copyPath(answer: unknown): string | undefined {
  const copy = (answer as { copy?: unknown } | null)?.copy;
  return typeof copy === "string" && copy !== "" ? copy : undefined;
}

/** The documents every screen shares through the core; the others describe one screen. */
export const sharedKeys: ReadonlySet<string> = new Set(["fdc:checklist"]);

/** The merged text a shared write was answered with; undefined for a plain acknowledgement. */
function mergedText(answer: unknown): string | undefined {
  const text = (answer as { text?: unknown } | null)?.text;
  return typeof text === "string" ? text : undefined;
}

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class CoreTexts implements ReportingTexts {
  #bridge: Pick<Bridge, "invoke">;
  #wait: Wait;
  #texts: Map<string, string>;
  /** Each key's latest text that the core has not confirmed yet. */
  #unsaved = new Map<string, string>();
  /** Copies to make before the key's next write, oldest first. */
  #waitingCopies = new Map<string, WaitingCopy[]>();
  /** Keys with an attempt on its way or waiting for its pause. */
  #busy = new Set<string>();
  /** Keys waiting out a pause before their next attempt, each with that pause's own token. */
  #pauses = new Map<string, object>();
  /** Attempts that failed since the key's last success. */
  #failures = new Map<string, number>();
  #failed = new Set<string>();
  #saved = new Map<string, string>();
  #copies: AsideCopy[];
  #listeners = new SaveStateListeners();
  /** Each shared key's last text from the core that the page's own text was made from. */
  #bases = new Map<string, string>();
  #changeListeners = new Map<string, Set<() => void>>();
  /** The shared texts the core published while the key's writes were under way, in order. */
  #heardWhileBusy = new Map<string, string[]>();

  /** `copiedAtStart`: what the core itself put aside before the page started. */
  constructor(
    bridge: Pick<Bridge, "invoke">,
    preloaded: Record<string, string>,
    wait = realWait,
    copiedAtStart: readonly AsideCopy[] = [],
  ) {
    this.#bridge = bridge;
    this.#wait = wait;
    this.#texts = new Map(Object.entries(preloaded));
    this.#copies = [...copiedAtStart];
    for (const key of sharedKeys) this.#bases.set(key, preloaded[key] ?? "");
  }

  read(key: string): string | null {
    return this.#texts.get(key) ?? null;
  }

  write(key: string, text: string): void {
    this.#texts.set(key, text);
    this.#unsaved.set(key, text);
    this.#tryNow(key);
  }

  setAside(key: string, text: string, part?: AsidePart): void {
    const waiting = this.#waitingCopies.get(key) ?? [];
    waiting.push({ text, part });
    this.#waitingCopies.set(key, waiting);
    this.#tryNow(key);
  }

  saveState(): SaveState {
    return { pending: [...this.#busy], failed: [...this.#failed] };
  }

  /** The last text the core confirmed for each key since the page started. */
  savedTexts(): Record<string, string> {
    return Object.fromEntries(this.#saved);
  }

  asideCopies(): readonly AsideCopy[] {
    return [...this.#copies];
  }

  onSaveState(listener: () => void): () => void {
    return this.#listeners.add(listener);
  }

  onChanged(key: string, listener: () => void): () => void {
    let listeners = this.#changeListeners.get(key);
    if (!listeners) this.#changeListeners.set(key, (listeners = new Set()));
    listeners.add(listener);
    return () => listeners.delete(listener);
  }

  /**
   * Takes up a shared key's text as the core now holds it, unless a change of the page's own is
   * on its way or waiting: that write's answer carries the merge, and the write must keep the
   * base its text was made from.
   */
  receive(key: string, text: string): void {
    if (!sharedKeys.has(key)) return;
    if (this.#busy.has(key)) this.#heardWhileBusy.get(key)?.push(text);
    if (this.#busy.has(key) || this.#unsaved.has(key)) return;
    this.#bases.set(key, text);
    this.#adopt(key, text);
  }

  /**
   * After the road to the core was lost: takes up the core's shared documents, and sends again
   * a change that could not be saved meanwhile, on the base it was made from.
   */
  resync(documents: Readonly<Record<string, string>>): void {
    for (const key of sharedKeys) {
      if (this.#unsaved.has(key)) this.#tryNow(key);
      else if (documents[key] !== undefined) this.receive(key, documents[key]);
    }
  }

  /**
   * A new change, or the road back to the core, cuts a pause short: the attempt goes at once.
   * An attempt already on its way takes up what is waiting when it is answered.
   */
  #tryNow(key: string): void {
    if (!this.#pauses.delete(key)) return this.#start(key);
    this.#attempt(key);
  }

  /** Begins the key's attempts unless some are under way: they take up what is waiting. */
  #start(key: string): void {
    if (this.#busy.has(key)) return;
    this.#busy.add(key);
    this.#heardWhileBusy.set(key, []);
    this.#attempt(key);
    this.#listeners.notify();
  }

  /** Sends the key's oldest waiting copy, else its latest text, else ends its attempts. */
  #attempt(key: string): void {
    const copy = this.#waitingCopies.get(key)?.[0];
    if (copy) {
      this.#call("storage_set_aside", { key, text: copy.text }).then(
        (answer) => {
          const path = copyPath(answer);
          if (path === undefined) return this.#attemptFailed(key, "the answer names no copy");
          this.#waitingCopies.get(key)!.shift();
          this.#copies.push({ key, copy: path, part: copy.part });
          this.#attemptSucceeded(key);
        },
        (error) => this.#attemptFailed(key, reasonOf(error)),
      );
      return;
    }
    const text = this.#unsaved.get(key);
    if (text === undefined) {
      this.#finish(key);
      return;
    }
    const base = this.#bases.get(key);
    const args = base === undefined ? { key, text } : { key, text, base };
    this.#call("storage_write", args).then(
      (answer) => {
        const merged = mergedText(answer);
        this.#saved.set(key, merged ?? text);
        this.#failed.delete(key);
        const newerWaits = this.#unsaved.get(key) !== text;
        if (!newerWaits) this.#unsaved.delete(key);
        // A newer text was made from the same base, without the other screens' changes merged
        // here: it keeps that base, or its write would take those changes back.
        if (merged !== undefined && !newerWaits) {
          const latest = this.#latestSince(key, merged) ?? merged;
          this.#bases.set(key, latest);
          this.#adopt(key, latest);
        }
        this.#attemptSucceeded(key);
      },
      (error) => this.#attemptFailed(key, reasonOf(error)),
    );
  }

  /** The last text published after `merged` while the key was busy: another screen's, newer. */
  #latestSince(key: string, merged: string): string | undefined {
    const heard = this.#heardWhileBusy.get(key) ?? [];
    const echo = heard.lastIndexOf(merged);
    return echo >= 0 && echo < heard.length - 1 ? heard[heard.length - 1] : undefined;
  }

  #finish(key: string): void {
    this.#busy.delete(key);
    this.#heardWhileBusy.delete(key);
  }

  #adopt(key: string, text: string): void {
    if (this.#texts.get(key) === text) return;
    this.#texts.set(key, text);
    for (const listener of [...(this.#changeListeners.get(key) ?? [])]) listener();
  }

  #call(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    return new Promise((resolve) => resolve(this.#bridge.invoke(cmd, args)));
  }

  #attemptSucceeded(key: string): void {
    this.#failures.delete(key);
    this.#attempt(key);
    this.#listeners.notify();
  }

  #attemptFailed(key: string, reason: string): void {
    const failures = (this.#failures.get(key) ?? 0) + 1;
    this.#failures.set(key, failures);
    if (failures === retryDelaysMs.length + 1) {
      this.#failed.add(key);
      const what = this.#waitingCopies.get(key)?.length
        ? `set aside a copy of data from ${key}`
        : `save ${key}`;
      // The log's own failure has nowhere better to go: the notice already tells the pilot.
      hostFacilities(this.#bridge)
        .log("error", `[storage] Could not ${what}, trying again: ${reason}`)
        .catch(() => {});
    }
    const pause = {};
    this.#pauses.set(key, pause);
    this.#wait(retryDelaysMs[failures - 1] ?? longestRetryMs, () => {
      if (this.#pauses.get(key) !== pause) return;
      this.#pauses.delete(key);
      this.#attempt(key);
    });
    this.#listeners.notify();
  }
}

/** Passes the core's "document-changed" events on to `texts`. */
export function followDocumentChanges(
  bridge: Pick<Bridge, "listen">,
  texts: CoreTexts,
): () => void {
  return bridge.listen("document-changed", (payload) => {
    const { key, text } = (payload ?? {}) as { key?: unknown; text?: unknown };
    if (typeof key === "string" && typeof text === "string") texts.receive(key, text);
  });
}
