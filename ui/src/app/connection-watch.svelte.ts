import { createSubscriber } from "svelte/reactivity";
import type { LinkStatus } from "../bridge/socket-transport";

/** The served page's road to the core, for views; the window's never drops. It listens only while read. */
export class ConnectionWatch {
  #status: LinkStatus | undefined;
  #subscribe: () => void;

  constructor(status?: LinkStatus) {
    this.#status = status;
    this.#subscribe = createSubscriber((update) => status?.onState(update));
  }

  /** Lost, and being opened again. */
  get offline(): boolean {
    this.#subscribe();
    return this.#status?.state === "offline";
  }

  /** Refused: the desktop no longer knows this device. */
  get unpaired(): boolean {
    this.#subscribe();
    return this.#status?.state === "unpaired";
  }
}
