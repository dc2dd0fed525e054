import { createSubscriber } from "svelte/reactivity";
import type { AsideCopy, ReportingTexts } from "../bridge/storage";

export type SaveStateSource = Pick<ReportingTexts, "saveState" | "onSaveState" | "asideCopies">;

/** What could not be saved and what was put aside, for views; it listens only while read. */
export class SaveWatch {
  #source: SaveStateSource;
  #subscribe: () => void;

  constructor(source: SaveStateSource) {
    this.#source = source;
    this.#subscribe = createSubscriber((update) => source.onSaveState(update));
  }

  /** The keys whose latest change could not be saved. */
  get failedKeys(): readonly string[] {
    this.#subscribe();
    return this.#source.saveState().failed;
  }

  /** The copies of unusable stored data, the core's at start first. */
  get copies(): readonly AsideCopy[] {
    this.#subscribe();
    return this.#source.asideCopies();
  }
}
