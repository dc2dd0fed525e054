// The fake twin of the core's updater: what a check finds and how an installation ends are
// scripted by the test, and progress goes out as the core's "update-progress" events.

export type FakeEmit = (event: string, payload: unknown) => void;

function refuse(message: string): never {
  throw new Error(message);
}

function checkHeaders(args: Record<string, unknown>): void {
  const headers = args.headers;
  if (headers === undefined || headers === null) return;
  if (typeof headers !== "object" || Array.isArray(headers))
    refuse('update_check: argument "headers" must be an object');
  for (const [name, value] of Object.entries(headers)) {
    if (typeof value !== "string") refuse(`update_check: header "${name}" must be a string`);
  }
}

export class FakeUpdater {
  /** The next check's answer: the release found (the core's form), or null for none. */
  release: Record<string, unknown> | null = null;
  /** When set, checks fail with this text. */
  checkError: string | undefined;
  /** When set, installations fail with this text (after any held progress). */
  installError: string | undefined;
  /** Held installations run until the test calls `finishInstall`. */
  holdInstall = false;
  manualUrl = "https://updates.quilmora.test/api/update/quilmora/latest/linux-x86_64";
  /** The headers of every check, in order. */
  readonly checks: Record<string, unknown>[] = [];
  installs = 0;
  #pending = false;
  #finishHeld: ((error?: string) => void) | undefined;
  #emit: FakeEmit;

  constructor(emit: FakeEmit) {
    this.#emit = emit;
  }

  check(args: Record<string, unknown>): unknown {
    checkHeaders(args);
    this.checks.push({ ...((args.headers as object | undefined) ?? {}) });
    this.#pending = false;
    if (this.checkError !== undefined) refuse(this.checkError);
    this.#pending = this.release !== null;
    return this.release === null ? null : structuredClone(this.release);
  }

  install(): Promise<null> {
    if (!this.#pending) return Promise.reject(new Error("no_pending_update"));
    this.installs += 1;
    if (!this.holdInstall) return this.#end(this.installError);
    return new Promise((resolve, reject) => {
      this.#finishHeld = (error) => this.#end(error).then(resolve, reject);
    });
  }

  close(): null {
    this.#pending = false;
    return null;
  }

  /** Sends one "update-progress" event, as the core does while it downloads. */
  progress(payload: unknown): void {
    this.#emit("update-progress", payload);
  }

  /** Ends the held installation: with an error text it fails, else it succeeds. */
  finishInstall(error?: string): void {
    const finish = this.#finishHeld;
    this.#finishHeld = undefined;
    finish?.(error);
  }

  #end(error: string | undefined): Promise<null> {
    if (error !== undefined) return Promise.reject(new Error(error));
    this.#pending = false;
    return Promise.resolve(null);
  }
}
