// Where the last download went. A browser shows its own downloads; the desktop window saves in
// the Downloads folder and the core tells the page the path it chose ("download-saved").

import type { Bridge } from "../bridge/bridge";
import { catalogue } from "../catalogue/catalogue.svelte";

export class DownloadNotice {
  #bridge: Pick<Bridge, "listen">;
  #listening = false;
  #text = $state<string | null>(null);

  constructor(bridge: Pick<Bridge, "listen">) {
    this.#bridge = bridge;
  }

  /** What to say of the last download; none before the first. */
  get text(): string | null {
    return this.#text;
  }

  /** A download named `name` has been handed to the engine. */
  started(name: string): void {
    // Heard only from the first download on: the start-up subscribes to nothing for it.
    if (!this.#listening) {
      this.#listening = true;
      this.#bridge.listen("download-saved", (payload) => this.#saved(payload));
    }
    this.#text = catalogue.text("export.downloadStarted", { name });
  }

  #saved(payload: unknown): void {
    const path = (payload as { path?: unknown } | null)?.path;
    if (typeof path === "string" && path !== "") {
      this.#text = catalogue.text("export.downloadSaved", { path });
    }
  }
}
