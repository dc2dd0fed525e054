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
// merged text reaches every screen once, in a "document-changed" event with its revision; a
// write's answer names only the revision it made. When that is the revision right after the
// base's, nothing else was merged and the page's own text is the core's: the event is its echo
// and is not taken up. Otherwise the page takes up the event of that revision, or a later one.

import { coreCommands, type Bridge } from "./bridge";
import { sharedKeys } from "./stored-documents";
import {
  SaveStateListeners,
  type AsideCopy,
  type AsidePart,
  type ReportingTexts,
  type SaveState,
} from "./storage";

export { sharedKeys };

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

/** The revision a shared write's answer names; undefined when it names none. */
function revisionOf(answer: unknown): number | undefined {
  const revision = (answer as { revision?: unknown } | null)?.revision;
  return typeof revision === "number" ? revision : undefined;
}

/** A shared document as the core published it, with its revision where the core named one. */
interface Published {
  text: string;
  revision?: number;
}

/** Where the page stands with a shared document. */
interface SharedText {
  /** The core's text the page's own was made from: a write's base. */
  base: string;
  /** Its revision; undefined until the core named one, and again after the road to it was lost. */
  baseRevision?: number;
  /** The last revision taken up or outdated: what the events name up to it is not taken up. */
  seen?: number;
  /** The latest text published while a change of the page's own was on its way or waiting. */
  newer?: Published;
}

const outdated = (shared: SharedText, revision: number | undefined) =>
  revision !== undefined && shared.seen !== undefined && revision <= shared.seen;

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
  #shared = new Map<string, SharedText>();
  #changeListeners = new Map<string, Set<() => void>>();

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
    for (const key of sharedKeys) this.#shared.set(key, { base: preloaded[key] ?? "" });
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
   * Takes up a shared key's text as the core published it, unless its revision is one the page
   * already has, or a change of the page's own is on its way or waiting: the write must keep the
   * base its text was made from, and the latest text waits until the write is answered.
   */
  receive(key: string, text: string, revision?: number): void {
    const shared = this.#shared.get(key);
    if (!shared || outdated(shared, revision)) return;
    if (this.#busy.has(key) || this.#unsaved.has(key)) shared.newer = { text, revision };
    else this.#take(key, shared, { text, revision });
  }

  /**
   * After the road to the core was lost: takes up the core's shared documents, and sends again
   * a change that could not be saved meanwhile, on the base it was made from. What was heard
   * before may come from a core that has since started again, and counted its revisions anew.
   */
  resync(documents: Readonly<Record<string, string>>): void {
    for (const [key, shared] of this.#shared) {
      shared.baseRevision = shared.seen = shared.newer = undefined;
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
    const shared = this.#shared.get(key);
    const baseRevision = shared?.baseRevision;
    const args = shared === undefined ? { key, text } : { key, text, base: shared.base };
    this.#call("storage_write", args).then(
      (answer) => {
        this.#saved.set(key, text);
        this.#failed.delete(key);
        const newerWaits = this.#unsaved.get(key) !== text;
        if (!newerWaits) this.#unsaved.delete(key);
        if (shared) this.#merged(shared, text, baseRevision, revisionOf(answer), newerWaits);
        this.#attemptSucceeded(key);
      },
      (error) => this.#attemptFailed(key, reasonOf(error)),
    );
  }

  /** A shared write the core merged into `revision`, made from the base of `baseRevision`. */
  #merged(
    shared: SharedText,
    text: string,
    baseRevision: number | undefined,
    revision: number | undefined,
    newerWaits: boolean,
  ): void {
    if (revision === undefined) return;
    if (baseRevision !== undefined && revision === baseRevision + 1) {
      // Nothing else was merged: the core holds this text, and the next write is made from it.
      shared.base = text;
      shared.baseRevision = shared.seen = revision;
    } else if (!newerWaits) {
      // Other screens' changes were merged: the event of this revision carries them. A newer text
      // of the page's own keeps its base, or its write would take those changes back.
      shared.seen = revision - 1;
    }
  }

  /** Ends the key's attempts, and takes up what was published meanwhile once nothing waits. */
  #finish(key: string): void {
    this.#busy.delete(key);
    const shared = this.#shared.get(key);
    const newer = shared?.newer;
    if (!shared || !newer || this.#unsaved.has(key)) return;
    shared.newer = undefined;
    if (!outdated(shared, newer.revision)) this.#take(key, shared, newer);
  }

  #take(key: string, shared: SharedText, published: Published): void {
    shared.base = published.text;
    shared.baseRevision = shared.seen = published.revision;
    if (this.#texts.get(key) === published.text) return;
    this.#texts.set(key, published.text);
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
      coreCommands(this.#bridge)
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
    const { key, text, revision } = (payload ?? {}) as Record<string, unknown>;
    if (typeof key !== "string" || typeof text !== "string") return;
    texts.receive(key, text, typeof revision === "number" ? revision : undefined);
  });
}
