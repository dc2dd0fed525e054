import { isRecord } from "../engine/profile";
import { readUpdateInfo, type UpdateInfo } from "./update-info";
import type { UpdateCore } from "./update-core";
import { errorText, type UpdateLog } from "./update-log";

/**
 * Where the update flow stands. A check that failed is "checkFailed" rather than "upToDate", so
 * that the pilot is never told the application is current when nobody could know.
 */
export type UpdateStatus =
  "idle" | "checking" | "available" | "upToDate" | "checkFailed" | "downloading" | "failed";

export interface UpdateOptions {
  /** From the core flags: without updates the store never asks the core anything. */
  enabled: boolean;
  /** The pilot's language, sent with each check. */
  locale: () => string;
}

const bannerStatuses: ReadonlySet<UpdateStatus> = new Set(["available", "downloading", "failed"]);

/** The two download counters, moved by the core's "update-progress" events. */
interface DownloadCounters {
  downloaded: number;
  total: number | undefined;
}

function countProgress(counters: DownloadCounters, event: unknown): void {
  if (!isRecord(event)) return;
  const length = (value: unknown) =>
    typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : undefined;
  if (event.event === "Started") {
    counters.total = length(event.contentLength);
    counters.downloaded = 0;
  } else if (event.event === "Progress") {
    counters.downloaded += length(event.chunkLength) ?? 0;
  } else if (event.event === "Finished" && counters.total !== undefined) {
    counters.downloaded = counters.total;
  }
}

/** The update flow: checks for a newer release, installs it with progress, then restarts. */
export class UpdateStore {
  #status = $state<UpdateStatus>("idle");
  #info = $state<UpdateInfo | undefined>();
  #downloaded = $state(0);
  #total = $state<number | undefined>();
  #dismissed = $state(false);
  #core: UpdateCore;
  #log: UpdateLog;
  #options: UpdateOptions;
  /** The core holds the release found by the last check until it is closed or installed. */
  #pending = false;

  constructor(core: UpdateCore, log: UpdateLog, options: UpdateOptions) {
    this.#core = core;
    this.#log = log;
    this.#options = options;
  }

  get status(): UpdateStatus {
    return this.#status;
  }
  get info(): UpdateInfo | undefined {
    return this.#info;
  }
  get downloaded(): number {
    return this.#downloaded;
  }
  get total(): number | undefined {
    return this.#total;
  }
  get dismissed(): boolean {
    return this.#dismissed;
  }

  readonly #bannerWanted = $derived(!this.#dismissed && bannerStatuses.has(this.#status));
  get showBanner(): boolean {
    return this.#options.enabled && this.#bannerWanted;
  }
  readonly canDefer = $derived(this.#info?.mandatory !== true);
  readonly progressPercent = $derived(
    this.#total !== undefined && this.#total > 0
      ? Math.min(100, Math.round((this.#downloaded / this.#total) * 100))
      : undefined,
  );

  async check(): Promise<void> {
    if (!this.#options.enabled || this.#status === "checking") return;
    this.#status = "checking";
    if (this.#pending) {
      this.#pending = false;
      await this.#core.close().catch(() => {});
    }
    try {
      const answer = await this.#core.check({
        "X-Update-Channel": "stable",
        "X-Update-Locale": this.#options.locale(),
      });
      if (answer === null) {
        this.#info = undefined;
        this.#status = "upToDate";
        return;
      }
      this.#info = readUpdateInfo(answer);
      this.#pending = true;
      this.#dismissed = false;
      this.#status = "available";
    } catch (error) {
      this.#log.warn(`[updater] vérification impossible : ${errorText(error)}`);
      this.#info = undefined;
      this.#status = "checkFailed";
    }
  }

  async install(): Promise<void> {
    if (this.#status !== "available" && this.#status !== "failed") return;
    this.#status = "downloading";
    this.#downloaded = 0;
    this.#total = undefined;
    try {
      if (!this.#pending) throw new Error("no_pending_update");
      const counters: DownloadCounters = { downloaded: 0, total: undefined };
      await this.#core.install((event) => {
        countProgress(counters, event);
        this.#downloaded = counters.downloaded;
        this.#total = counters.total;
      });
      // The binary has been replaced: nothing is pending any more.
      this.#pending = false;
      await this.#core.restart();
    } catch (error) {
      this.#log.error(
        `[update] installation impossible (${this.#info?.version ?? ""}) : ${errorText(error)}`,
      );
      this.#status = "failed";
    }
  }

  async openManualDownload(): Promise<void> {
    try {
      await this.#core.openUrl(await this.#core.manualDownloadUrl());
    } catch (error) {
      this.#log.warn(`[update] ouverture du lien impossible : ${errorText(error)}`);
    }
  }

  dismiss(): void {
    if (this.canDefer) this.#dismissed = true;
  }
}
