import { createSubscriber } from "svelte/reactivity";
import type { ReportingTexts } from "../bridge/storage";

export type SaveStateSource = Pick<ReportingTexts, "saveState" | "onSaveState">;

/** Whether a change could not be saved, for views; it listens to the medium only while read. */
export class SaveWatch {
  #source: SaveStateSource;
  #subscribe: () => void;

  constructor(source: SaveStateSource) {
    this.#source = source;
    this.#subscribe = createSubscriber((update) => source.onSaveState(update));
  }

  get failed(): boolean {
    this.#subscribe();
    return this.#source.saveState().failed.length > 0;
  }
}
